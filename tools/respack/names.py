"""The resource name table: the file name of each resource id (the table's row), 662 rows.

`NAMES[row]` is the file name relative to the resource folder, exact in case, for every row but
the reserved ones (`RESERVED_ROWS`), which hold an empty name and name no file. The row ranges
below group the rows by kind for the generators of the sample folder.
"""

ROW_COUNT = 662
RESERVED_ROWS = (171, 181, 188, 212, 214, 235, 244, 391)


def _run(first, prefix, parts, suffix=""):
    """Rows from `first` on, one per part; a part of None is a reserved row and names nothing."""
    return {first + i: prefix + part + suffix for i, part in enumerate(parts) if part is not None}


NAMES = {}

# --- rows 0-68: data tables, models, scenery and the first pictures ------------------------------

_CAR_MODELS = [
    "240sx", "300c", "350zse", "67mustang", "carreragt", "civ_hatch", "civ_lorry", "civ_sedan", "civ_suv",
    "civ_taxi", "civ_van", "civ_wagon", "cop_mustang", "firebird", "fordgt", "gallardo", "golf", "gt2", "gtr",
    "lancerevox", "m3", "mazda3", "mustanggt", "rx8", "sl65amg", "solstice", "viper", "zondaf",
]
NAMES.update({
    0: "version.bin", 1: "anim3d.bin", 2: "321go_add.m3g", 3: "animdata.bin", 4: "animrig_camera.m3g",
    5: "animrig_car.m3g", 6: "appearance_library.m3g", 7: "RAvovar.png",
    36: "cars.bin", 37: "causeway.m3g", 38: "chopper.m3g", 39: "chopper_add.m3g", 40: "color.bin",
    41: "downtown.m3g", 42: "zq_logo.png", 43: "events.bin", 44: "fx.m3g", 45: "Icon.png", 46: "image.bin",
    55: "loading.png", 56: "loading_bar.png", 57: "loading_bar_notch.png", 58: "objects.bin", 59: "objects.m3g",
    60: "padlock.png", 61: "palmharbour.m3g", 62: "portcrescent.m3g", 63: "quads.bin", 64: "rain_add.m3g",
    65: "ResError.png", 66: "skydomes.m3g", 67: "splines.bin", 68: "sunsethills.m3g",
})
NAMES.update(_run(8, "car_", _CAR_MODELS, ".m3g"))
NAMES.update(_run(47, "lightning_", ["A_01", "A_02", "B_01", "B_02", "C_01", "C_02", "D_01", "D_02"], ".m3g"))

# --- rows 69-409: textures, texture_(x).m3g, each a file whose first root object is an image ------

_TEXTURE_CARS = [
    "240sx", "300c", "350zse", "67mustang", "carreragt", "cop_mustang", "firebird", "fordgt", "gallardo", "golf",
    "gt2", "gtr", "lancerevox", "m3", "mazda3", "mustanggt", "rx8", "sl65amg", "solstice", "viper", "zondaf",
]
_PALM_HARBOR = ["01_sprint", "02_circuit", "03_circuit", "04_circuit", "05_circuit", "06_circuit", "07_sprint", "08_circuit"]
_PORT_CRESCENT = ["01_sprint", "02_circuit", "03_sprint", "04_sprint", "05_circuit", "06_circuit", "07_circuit", "08_sprint"]
_SUNSET_HILLS = ["01_circuit", "02_circuit", "03_circuit", "04_sprint", "05_sprint", "06_sprint", "07_circuit", "08_sprint"]
# The 23 tracks of the quick race: palm harbor without its eighth, then port crescent and sunset hills.
_QUICK_RACE_TRACKS = (["palm_harbor_" + t for t in _PALM_HARBOR[:7]] + ["port_crescent_" + t for t in _PORT_CRESCENT]
                      + ["sunset_hills_" + t for t in _SUNSET_HILLS])

_TEXTURES = {69: "321GO", 70: "alleytexture"}
_TEXTURES.update(_run(71, "car_", [part for car in _TEXTURE_CARS
                                   for part in ([car] if car == "cop_mustang" else [car, car + "_bodykit"])]))
_TEXTURES.update({112: "career_complete_screen_background", 113: "chopper", 114: "civilian_and_cop_mastertexture"})
_TEXTURES.update(_run(115, "envmap_", ["alley", "causeway", "downtown", "garage", "palmharbour", "portcrescent", "sunsethills"]))
_TEXTURES.update({122: "garageAccessories", 123: "garagetexture", 124: "health_bar"})
_TEXTURES.update(_run(125, "hud_busted_metre_", ["fill", "flash", "frame"]))
_TEXTURES.update(_run(128, "hud_element_", [
    "nitro_fill_upgrades", "nitro_flash", "nitro_locked", "nitro_unlocked", "pos_backing", "chronoslipbar",
    "chronoslipbar_fill", "tacho_main", "tacho_needle"]))
_TEXTURES.update(_run(137, "hud_event_", [
    "bounty_bar", "bounty_title", "chasedown_car_defeated", "chasedown_car_viable", "coptakeout_cop_defeated",
    "coptakeout_cop_viable", "coptakeout_timer", "highwaybattle_bar", "highwaybattle_marker_opponent",
    "highwaybattle_marker_player", "infobanner", "lap_ko_car_first_position", "lap_ko_car_losing_position",
    "lap_ko_car_middle_positions", "lap_ko_marker_player"]))
_TEXTURES.update(_run(152, "hud_hotcar_", [
    "health_metre_fill", "health_metre_flash", "health_metre_frame", "progress_metre", "progress_metre_marker"]))
_TEXTURES.update({157: "intro_splash", 158: "intro_title", 159: "loading_bar_fill", 160: "loading_bar_frame"})
_TEXTURES.update(_run(161, "loadscreen_element_additive_", [f"{n:02d}" for n in range(1, 7)]))
_TEXTURES[167] = "locked_car_texture"
_TEXTURES.update(_run(168, "menu_button_", [
    "accept", "back", "cancel", None, "chrome_scaleable", "colourbars", "confirm", "home", "icon_about_zvt",
    "icon_accelerator", "icon_bodykit", "icon_bodykit_sell", "icon_buy_car", None, "icon_decals",
    "icon_drift_events", "icon_handling", "icon_help", "icon_markers_off", "icon_markers_on", None, "icon_mycars",
    "icon_nitro", "icon_option_kph", "icon_option_mph", "icon_options", "icon_paint_job", "icon_performance",
    "icon_race", "icon_reset_data", "icon_restart_race", "icon_return_to_menu", "icon_select_car", "icon_sell_car",
    "icon_sound", "icon_spoilers", "icon_suspension_height", "icon_top_speed", "icon_tutorial", "icon_upgrade_car",
    "icon_visuals", "icon_wheels", "leaderboard", "option_off", None, "option_on", None, "purchase"]))
_TEXTURES.update(_run(216, "menu_drift_", [
    "event_infotext_backing", "eventselect_icon_completed", "eventselect_icon_replay_startpoint_pt2",
    "eventselect_icon_startpoint", "eventselect_icon_startpoint_pt2"]))
_TEXTURES.update(_run(221, "menu_element_", [
    "about_help_backing", "about_help_backing_korean_rating", "carstats_backing", "carstats_bar_backing",
    "carstats_bar_backing_tip", "carstats_base_fill", "carstats_base_tip", "carstats_upgrade_cur_fill",
    "carstats_upgrade_cur_tip", "carstats_upgrade_next_fill", "carstats_upgrade_next_tip", "colourbar_backing",
    "frame_back_button", "frame_buttons", None, "zvt_logo", "zvt_logo_WorkInProgress", "padlock_locked",
    "padlock_unlocked", "playercash_backing", "selectcar_backing", "textitemstrip", "textitemstrip_02", None,
    "title_backing", "volume_slider", "volume_slider_backing"]))
_TEXTURES.update(_run(248, "menu_levelselect_", [
    "frame", "icon_completed", "icon_endpoint", "icon_locked", "icon_replay_endpoint", "icon_replay_startpoint_pt2",
    "icon_startpoint", "icon_startpoint_addglow", "icon_startpoint_completed_addglow", "icon_startpoint_pt2",
    "infotext_backing", "palmharbor_background", "portcrescent_background", "selectzone_attractflash",
    "selectzone_background", "selectzone_background_reveal01", "selectzone_background_reveal02",
    "sunsethills_background", "title_backing", "window_frame"]))
_TEXTURES.update(_run(268, "menu_main_buttonframe_", [
    "carnames", "carnames_part2", "carnames_responseflash", "glow_inner", "glow_outer"]))
_TEXTURES.update({273: "mission_completed_icon_trophy", 274: "zvtqx_title_load_screen",
                  275: "zvtqx_title_load_screen_WorkInProgress"})
_TEXTURES.update(_run(276, "palm_harbor_", _PALM_HARBOR))
_TEXTURES[284] = "pause_menu_pause_backingstrip"
_TEXTURES.update(_run(285, "port_crescent_", _PORT_CRESCENT))
_TEXTURES.update(_run(293, "QuickRace_", [
    "ArrowLeft", "ArrowLeft_Glow", "ArrowRight", "ArrowRight_Glow", "button_mycars", "button_quickrace",
    "button_stockcars"]))
_TEXTURES.update(_run(300, "QuickRace_grey_", _QUICK_RACE_TRACKS))
_TEXTURES.update(_run(323, "QuickRace_", _QUICK_RACE_TRACKS))
_TEXTURES[346] = "QuickRace_Text_zone"
_TEXTURES.update(_run(347, "QuickRace", [
    "CarSelectionBkgd", "MyCarButton", "MyCarButton_Glow", "Selection", "Selection_Background", "SelectionBKGD",
    "SelectionButton_Background", "SelectionButton_Background_Glow", "SelectionButton_Foreground",
    "SelectionButton_Foreground_Glow", "SelectionButton_Glow", "SelectionHeader", "SingleButton",
    "SingleButton_Glow"]))
_TEXTURES.update({361: "race_message_backing", 362: "rain", 363: "roadtex_causeway", 364: "scanline_bluebar"})
_TEXTURES.update(_run(365, "skyline_", [
    "causeway", "downtown", "lightning_01", "lightning_02", "palmharbour", "portcrescent", "sunsethills"]))
_TEXTURES.update(_run(372, "splash_", ["copflare_blue", "copflare_red", "zvt"]))
_TEXTURES[375] = "spoilers"
_TEXTURES.update(_run(376, "sunset_hills_", _SUNSET_HILLS))
_TEXTURES[384] = "swipe_arrows_right"
_TEXTURES.update(_run(385, "TrackSelection_", ["Lock", "Text_zone", "Text_zone_Glow", "Text_zoneLocked"]))
_TEXTURES.update({389: "tutorial_steering_01", 390: "tutorial_steering_02"})
_TEXTURES.update(_run(392, "vinyls_", [f"{n:02d}" for n in range(1, 5)]))
_TEXTURES.update(_run(396, "visual_tutorial_", [
    "backing_strip", "brake", "drift", "free_camera_01", "free_camera_02", "free_camera_03", "free_camera_04",
    "nitro", "pause", "chronoslip", "steering_01", "steering_02"]))
_TEXTURES.update({408: "wheels_01", 409: "wheels_02"})
NAMES.update({row: f"texture_{x}.m3g" for row, x in _TEXTURES.items()})
TEXTURE_ROWS = range(69, 410)

# --- rows 410-462: title pictures, the tuner shop, the garage scenes, per-event track layouts -----

NAMES.update({410: "title.png", 411: "titlehighlight.png", 412: "titlekorean.png", 413: "tunershop.bin",
              414: "ui_alley.m3g", 432: "wheels.m3g"})
NAMES.update(_run(415, "ui_character_", ["boss", "carmen", "chase", "gmac", "nickel", "rose", "speak", "zack"], ".png"))
NAMES.update(_run(423, "ui_garage", ["", "_accessories", "_add", "_add02", "_add03", "_anim", "_anims", "_anims02",
                                     "_anims03"], ".m3g"))
NAMES.update(_run(433, "causeway_", ["chasedown_hector", "driftmode", "hwybattle"], ".bin"))
NAMES.update(_run(436, "downtown_", ["chasedown_gmac", "driftmode", "lapko", "tutorial"], ".bin"))
NAMES.update(_run(440, "palmharbour_", ["bounty", "chasedown_chase", "chasedown_nickel", "circuit", "driftmode",
                                        "hotcar_betrayed", "hotcar_hornet"], ".bin"))
NAMES.update(_run(447, "portcrescent_", ["bounty", "circuit", "coptakeout", "driftmode", "hotcar_decoy",
                                         "hotcar_versus", "lapko", "sprint"], ".bin"))
NAMES.update(_run(455, "sunsethills_", ["chasedown_zack", "circuit", "coptakeout", "driftmode", "hotcar_chop",
                                        "hotcar_mint", "hwybattle", "sprint"], ".bin"))
TRACK_LAYOUT_ROWS = range(433, 463)

# --- rows 463-612: the music tracks and the sound effects -----------------------------------------

# The four music tracks, bgm_(performer)_(title).mp3, played by sound ids 0-3.
_MUSIC = [
    "bgm_lowtide_harbour_lights.mp3",
    "bgm_lowtide_night_shift.mp3",
    "bgm_arclight_sunset_run.mp3",
    "bgm_arclight_overdrive.mp3",
]

_POLICE = ["horn", "siren_long_loop", "siren_manual_01", "siren_manual_02", "siren_merged_loop", "siren_short_loop"]

# Each car's engine loops take three rows, hi, lo and med, from the row given.
_ENGINES = {
    473: "240sx", 476: "911", 480: "carrera", 484: "evo", 489: "firebird", 492: "fordgt", 495: "gallardo",
    546: "m3", 549: "mazspd3", 575: "must67", 578: "mustanggt", 581: "mystery", 585: "r35", 591: "rx8",
    594: "sl65", 597: "solstice", 600: "srt8", 603: "viper", 606: "vwgolf", 610: "zonda",
}


_EFFECTS = {
    479: "Accept", 483: "event_highlight", 487: "fade_in_window", 488: "fade_out_window",
    501: "game_car_passing_1", 502: "game_car_passing_2",
    521: "game_countdown", 522: "game_nitro_loop", 523: "game_nitro_off", 524: "game_nitro_on",
    532: "game_slipstream", 533: "game_chronoslip_begin", 534: "game_chronoslip_end",
    535: "game_style_points_in", 536: "game_style_points_out", 537: "game_tire_asphalt",
    538: "game_tire_sidewalk", 539: "game_tire_skids_01", 540: "game_tire_skids_02", 541: "game_tunnel",
    542: "game_wind", 543: "heli_merged", 544: "heli_rotormain", 545: "heli_rotortail",
    574: "money_reward", 584: "point_count_loop", 588: "race_fail", 589: "race_start", 590: "race_win",
    609: "whoosh",
}
_EFFECTS.update(_run(498, "game_car_horn_", ["1", "2", "3"]))
_EFFECTS.update(_run(503, "game_collision_", [
    "crash_0", "crash_1", "front_bump_0", "front_bump_1", "front_hit_0", "front_hit_1", "obj_cone_1",
    "obj_cone_2", "obj_cone_3", "obj_crate", "obj_dumpster", "obj_road_block_1", "obj_road_block_2",
    "obj_road_block_3", "side_bump_0", "side_bump_1", "side_hit_0", "side_hit_1"]))
_EFFECTS.update(_run(525, "game_skyline_", [
    "cruise_hi", "cruise_lo", "cruise_med", "idle", "shift_down", "shift_up", "turbo"]))
_EFFECTS.update(_run(552, "menu_", [
    "back", "button", "button_trans_in", "button_trans_out", "glow_flare", "map_enter", "map_exit",
    "map_pulse", "map_zoom_in", "map_zoom_out", "select_mission"]))
_EFFECTS.update(_run(563, "menu_upgrade_", [
    "mod_next", "mod_paint_down", "mod_paint_up", "mod_susheight_down", "mod_susheight_up",
    "purchase_accel", "purchase_bodywork", "purchase_nitro", "purchase_paint", "purchase_prefix",
    "purchase_vinyl"]))
for _row, _car in _ENGINES.items():
    _EFFECTS.update(_run(_row, _car + "_cruise_", ["hi", "lo", "med"]))

NAMES.update(_run(463, "", _MUSIC))
NAMES.update(_run(467, "sfx3d_police_", [p + ".wav" for p in _POLICE]))
NAMES.update({row: f"sfx_{name}.wav" for row, name in _EFFECTS.items()})

# The rows of the sound effects, played by sound ids 4-149.
SOUND_EFFECT_ROWS = range(467, 613)

# The rows of the music tracks, played by sound ids 0-3.
MUSIC_ROWS = range(463, 467)

# --- rows 613-644: fonts, the text header, the track table --------------------------------------

NAMES.update({
    613: "0font_large.rff", 614: "0font_large_bluegrey.png", 615: "0font_large_white.png", 616: "0font_med.rff",
    617: "0font_med_allcaps.rff", 622: "0font_numbers.png", 623: "0font_numbers.rff", 624: "0font_small.rff",
    625: "0font_small_allcaps.rff", 626: "0font_small_ar.rff", 627: "0font_small_grey.png",
    628: "0font_small_greywhite.png", 629: "0font_small_ja.rff", 630: "0font_small_orange.png",
    631: "0font_small_th.rff", 639: "0font_small_zh_cn.rff", 640: "0font_small_zh_tw.rff", 641: "0font_tacho.png",
    642: "0font_tacho.rff", 643: "hdr", 644: "tracks.bin",
})
NAMES.update(_run(618, "0font_med_", ["bluegrey", "grey", "greyblack", "orange"], ".png"))
NAMES.update(_run(632, "0font_small_", ["white", "white_ar", "white_ja", "white_th", "white_zh_cn", "white_zh_tw",
                                        "yellow"], ".png"))
FONT_ROWS = range(613, 643)
TEXT_HEADER_ROW = 643

# --- rows 645-661: the cutscene videos ------------------------------------------------------------

# The cutscene videos, Movie(nn).m4v; "0203" and "1113" are each one video of two cutscenes.
_MOVIES = ["01", "0203", "04", "05", "06", "07", "08", "09", "10", "1113", "12", "14", "15", "16", "17", "18", "19"]
NAMES.update(_run(645, "", [f"Movie{nn}.m4v" for nn in _MOVIES]))
MOVIE_ROWS = range(645, 662)


# Every row is named or reserved, never both.
if sorted(NAMES) != sorted(set(range(ROW_COUNT)) - set(RESERVED_ROWS)):
    raise AssertionError("the name table does not cover rows 0-661 exactly")
