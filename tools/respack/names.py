"""The resource name table: the file name of each resource id (the table's row).

Rows 463-612 and 645-661 so far: the music tracks, the sound effects and the cutscene videos.
`NAMES[row]` is the file name relative to the resource folder, exact in case.
"""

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


def _run(first, prefix, parts):
    return {first + i: prefix + part for i, part in enumerate(parts)}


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

NAMES = {}
NAMES.update(_run(463, "", _MUSIC))
NAMES.update(_run(467, "sfx3d_police_", [p + ".wav" for p in _POLICE]))
NAMES.update({row: f"sfx_{name}.wav" for row, name in _EFFECTS.items()})

# The rows of the sound effects, played by sound ids 4-149.
SOUND_EFFECT_ROWS = range(467, 613)

# The rows of the music tracks, played by sound ids 0-3.
MUSIC_ROWS = range(463, 467)

# The cutscene videos, Movie(nn).m4v; "0203" and "1113" are each one video of two cutscenes.
_MOVIES = ["01", "0203", "04", "05", "06", "07", "08", "09", "10", "1113", "12", "14", "15", "16", "17", "18", "19"]
NAMES.update(_run(645, "", [f"Movie{nn}.m4v" for nn in _MOVIES]))
MOVIE_ROWS = range(645, 662)
