// The constant tables of the game's asset set: names, sizes, sounds, merged scene files, 2D images.
#include "framework/ResourceManager.h"

// One name per row, the row being the resource id; "" marks a reserved row.
const char ResourceManager::RESOURCE_FILENAMES_LIST[RESOURCE_COUNT][RESOURCE_NAME_SIZE] = {
    "version.bin",                                                     // 0
    "anim3d.bin",                                                      // 1
    "321go_add.m3g",                                                   // 2
    "animdata.bin",                                                    // 3
    "animrig_camera.m3g",                                              // 4
    "animrig_car.m3g",                                                 // 5
    "appearance_library.m3g",                                          // 6
    "RAvovar.png",                                                     // 7
    "car_240sx.m3g",                                                   // 8
    "car_300c.m3g",                                                    // 9
    "car_350zse.m3g",                                                  // 10
    "car_67mustang.m3g",                                               // 11
    "car_carreragt.m3g",                                               // 12
    "car_civ_hatch.m3g",                                               // 13
    "car_civ_lorry.m3g",                                               // 14
    "car_civ_sedan.m3g",                                               // 15
    "car_civ_suv.m3g",                                                 // 16
    "car_civ_taxi.m3g",                                                // 17
    "car_civ_van.m3g",                                                 // 18
    "car_civ_wagon.m3g",                                               // 19
    "car_cop_mustang.m3g",                                             // 20
    "car_firebird.m3g",                                                // 21
    "car_fordgt.m3g",                                                  // 22
    "car_gallardo.m3g",                                                // 23
    "car_golf.m3g",                                                    // 24
    "car_gt2.m3g",                                                     // 25
    "car_gtr.m3g",                                                     // 26
    "car_lancerevox.m3g",                                              // 27
    "car_m3.m3g",                                                      // 28
    "car_mazda3.m3g",                                                  // 29
    "car_mustanggt.m3g",                                               // 30
    "car_rx8.m3g",                                                     // 31
    "car_sl65amg.m3g",                                                 // 32
    "car_solstice.m3g",                                                // 33
    "car_viper.m3g",                                                   // 34
    "car_zondaf.m3g",                                                  // 35
    "cars.bin",                                                        // 36
    "causeway.m3g",                                                    // 37
    "chopper.m3g",                                                     // 38
    "chopper_add.m3g",                                                 // 39
    "color.bin",                                                       // 40
    "downtown.m3g",                                                    // 41
    "zq_logo.png",                                                     // 42
    "events.bin",                                                      // 43
    "fx.m3g",                                                          // 44
    "Icon.png",                                                        // 45
    "image.bin",                                                       // 46
    "lightning_A_01.m3g",                                              // 47
    "lightning_A_02.m3g",                                              // 48
    "lightning_B_01.m3g",                                              // 49
    "lightning_B_02.m3g",                                              // 50
    "lightning_C_01.m3g",                                              // 51
    "lightning_C_02.m3g",                                              // 52
    "lightning_D_01.m3g",                                              // 53
    "lightning_D_02.m3g",                                              // 54
    "loading.png",                                                     // 55
    "loading_bar.png",                                                 // 56
    "loading_bar_notch.png",                                           // 57
    "objects.bin",                                                     // 58
    "objects.m3g",                                                     // 59
    "padlock.png",                                                     // 60
    "palmharbour.m3g",                                                 // 61
    "portcrescent.m3g",                                                // 62
    "quads.bin",                                                       // 63
    "rain_add.m3g",                                                    // 64
    "ResError.png",                                                    // 65
    "skydomes.m3g",                                                    // 66
    "splines.bin",                                                     // 67
    "sunsethills.m3g",                                                 // 68
    "texture_321GO.m3g",                                               // 69
    "texture_alleytexture.m3g",                                        // 70
    "texture_car_240sx.m3g",                                           // 71
    "texture_car_240sx_bodykit.m3g",                                   // 72
    "texture_car_300c.m3g",                                            // 73
    "texture_car_300c_bodykit.m3g",                                    // 74
    "texture_car_350zse.m3g",                                          // 75
    "texture_car_350zse_bodykit.m3g",                                  // 76
    "texture_car_67mustang.m3g",                                       // 77
    "texture_car_67mustang_bodykit.m3g",                               // 78
    "texture_car_carreragt.m3g",                                       // 79
    "texture_car_carreragt_bodykit.m3g",                               // 80
    "texture_car_cop_mustang.m3g",                                     // 81
    "texture_car_firebird.m3g",                                        // 82
    "texture_car_firebird_bodykit.m3g",                                // 83
    "texture_car_fordgt.m3g",                                          // 84
    "texture_car_fordgt_bodykit.m3g",                                  // 85
    "texture_car_gallardo.m3g",                                        // 86
    "texture_car_gallardo_bodykit.m3g",                                // 87
    "texture_car_golf.m3g",                                            // 88
    "texture_car_golf_bodykit.m3g",                                    // 89
    "texture_car_gt2.m3g",                                             // 90
    "texture_car_gt2_bodykit.m3g",                                     // 91
    "texture_car_gtr.m3g",                                             // 92
    "texture_car_gtr_bodykit.m3g",                                     // 93
    "texture_car_lancerevox.m3g",                                      // 94
    "texture_car_lancerevox_bodykit.m3g",                              // 95
    "texture_car_m3.m3g",                                              // 96
    "texture_car_m3_bodykit.m3g",                                      // 97
    "texture_car_mazda3.m3g",                                          // 98
    "texture_car_mazda3_bodykit.m3g",                                  // 99
    "texture_car_mustanggt.m3g",                                       // 100
    "texture_car_mustanggt_bodykit.m3g",                               // 101
    "texture_car_rx8.m3g",                                             // 102
    "texture_car_rx8_bodykit.m3g",                                     // 103
    "texture_car_sl65amg.m3g",                                         // 104
    "texture_car_sl65amg_bodykit.m3g",                                 // 105
    "texture_car_solstice.m3g",                                        // 106
    "texture_car_solstice_bodykit.m3g",                                // 107
    "texture_car_viper.m3g",                                           // 108
    "texture_car_viper_bodykit.m3g",                                   // 109
    "texture_car_zondaf.m3g",                                          // 110
    "texture_car_zondaf_bodykit.m3g",                                  // 111
    "texture_career_complete_screen_background.m3g",                   // 112
    "texture_chopper.m3g",                                             // 113
    "texture_civilian_and_cop_mastertexture.m3g",                      // 114
    "texture_envmap_alley.m3g",                                        // 115
    "texture_envmap_causeway.m3g",                                     // 116
    "texture_envmap_downtown.m3g",                                     // 117
    "texture_envmap_garage.m3g",                                       // 118
    "texture_envmap_palmharbour.m3g",                                  // 119
    "texture_envmap_portcrescent.m3g",                                 // 120
    "texture_envmap_sunsethills.m3g",                                  // 121
    "texture_garageAccessories.m3g",                                   // 122
    "texture_garagetexture.m3g",                                       // 123
    "texture_health_bar.m3g",                                          // 124
    "texture_hud_busted_metre_fill.m3g",                               // 125
    "texture_hud_busted_metre_flash.m3g",                              // 126
    "texture_hud_busted_metre_frame.m3g",                              // 127
    "texture_hud_element_nitro_fill_upgrades.m3g",                     // 128
    "texture_hud_element_nitro_flash.m3g",                             // 129
    "texture_hud_element_nitro_locked.m3g",                            // 130
    "texture_hud_element_nitro_unlocked.m3g",                          // 131
    "texture_hud_element_pos_backing.m3g",                             // 132
    "texture_hud_element_chronoslipbar.m3g",                           // 133
    "texture_hud_element_chronoslipbar_fill.m3g",                      // 134
    "texture_hud_element_tacho_main.m3g",                              // 135
    "texture_hud_element_tacho_needle.m3g",                            // 136
    "texture_hud_event_bounty_bar.m3g",                                // 137
    "texture_hud_event_bounty_title.m3g",                              // 138
    "texture_hud_event_chasedown_car_defeated.m3g",                    // 139
    "texture_hud_event_chasedown_car_viable.m3g",                      // 140
    "texture_hud_event_coptakeout_cop_defeated.m3g",                   // 141
    "texture_hud_event_coptakeout_cop_viable.m3g",                     // 142
    "texture_hud_event_coptakeout_timer.m3g",                          // 143
    "texture_hud_event_highwaybattle_bar.m3g",                         // 144
    "texture_hud_event_highwaybattle_marker_opponent.m3g",             // 145
    "texture_hud_event_highwaybattle_marker_player.m3g",               // 146
    "texture_hud_event_infobanner.m3g",                                // 147
    "texture_hud_event_lap_ko_car_first_position.m3g",                 // 148
    "texture_hud_event_lap_ko_car_losing_position.m3g",                // 149
    "texture_hud_event_lap_ko_car_middle_positions.m3g",               // 150
    "texture_hud_event_lap_ko_marker_player.m3g",                      // 151
    "texture_hud_hotcar_health_metre_fill.m3g",                        // 152
    "texture_hud_hotcar_health_metre_flash.m3g",                       // 153
    "texture_hud_hotcar_health_metre_frame.m3g",                       // 154
    "texture_hud_hotcar_progress_metre.m3g",                           // 155
    "texture_hud_hotcar_progress_metre_marker.m3g",                    // 156
    "texture_intro_splash.m3g",                                        // 157
    "texture_intro_title.m3g",                                         // 158
    "texture_loading_bar_fill.m3g",                                    // 159
    "texture_loading_bar_frame.m3g",                                   // 160
    "texture_loadscreen_element_additive_01.m3g",                      // 161
    "texture_loadscreen_element_additive_02.m3g",                      // 162
    "texture_loadscreen_element_additive_03.m3g",                      // 163
    "texture_loadscreen_element_additive_04.m3g",                      // 164
    "texture_loadscreen_element_additive_05.m3g",                      // 165
    "texture_loadscreen_element_additive_06.m3g",                      // 166
    "texture_locked_car_texture.m3g",                                  // 167
    "texture_menu_button_accept.m3g",                                  // 168
    "texture_menu_button_back.m3g",                                    // 169
    "texture_menu_button_cancel.m3g",                                  // 170
    "",                                                                // 171
    "texture_menu_button_chrome_scaleable.m3g",                        // 172
    "texture_menu_button_colourbars.m3g",                              // 173
    "texture_menu_button_confirm.m3g",                                 // 174
    "texture_menu_button_home.m3g",                                    // 175
    "texture_menu_button_icon_about_zvt.m3g",                          // 176
    "texture_menu_button_icon_accelerator.m3g",                        // 177
    "texture_menu_button_icon_bodykit.m3g",                            // 178
    "texture_menu_button_icon_bodykit_sell.m3g",                       // 179
    "texture_menu_button_icon_buy_car.m3g",                            // 180
    "",                                                                // 181
    "texture_menu_button_icon_decals.m3g",                             // 182
    "texture_menu_button_icon_drift_events.m3g",                       // 183
    "texture_menu_button_icon_handling.m3g",                           // 184
    "texture_menu_button_icon_help.m3g",                               // 185
    "texture_menu_button_icon_markers_off.m3g",                        // 186
    "texture_menu_button_icon_markers_on.m3g",                         // 187
    "",                                                                // 188
    "texture_menu_button_icon_mycars.m3g",                             // 189
    "texture_menu_button_icon_nitro.m3g",                              // 190
    "texture_menu_button_icon_option_kph.m3g",                         // 191
    "texture_menu_button_icon_option_mph.m3g",                         // 192
    "texture_menu_button_icon_options.m3g",                            // 193
    "texture_menu_button_icon_paint_job.m3g",                          // 194
    "texture_menu_button_icon_performance.m3g",                        // 195
    "texture_menu_button_icon_race.m3g",                               // 196
    "texture_menu_button_icon_reset_data.m3g",                         // 197
    "texture_menu_button_icon_restart_race.m3g",                       // 198
    "texture_menu_button_icon_return_to_menu.m3g",                     // 199
    "texture_menu_button_icon_select_car.m3g",                         // 200
    "texture_menu_button_icon_sell_car.m3g",                           // 201
    "texture_menu_button_icon_sound.m3g",                              // 202
    "texture_menu_button_icon_spoilers.m3g",                           // 203
    "texture_menu_button_icon_suspension_height.m3g",                  // 204
    "texture_menu_button_icon_top_speed.m3g",                          // 205
    "texture_menu_button_icon_tutorial.m3g",                           // 206
    "texture_menu_button_icon_upgrade_car.m3g",                        // 207
    "texture_menu_button_icon_visuals.m3g",                            // 208
    "texture_menu_button_icon_wheels.m3g",                             // 209
    "texture_menu_button_leaderboard.m3g",                             // 210
    "texture_menu_button_option_off.m3g",                              // 211
    "",                                                                // 212
    "texture_menu_button_option_on.m3g",                               // 213
    "",                                                                // 214
    "texture_menu_button_purchase.m3g",                                // 215
    "texture_menu_drift_event_infotext_backing.m3g",                   // 216
    "texture_menu_drift_eventselect_icon_completed.m3g",               // 217
    "texture_menu_drift_eventselect_icon_replay_startpoint_pt2.m3g",   // 218
    "texture_menu_drift_eventselect_icon_startpoint.m3g",              // 219
    "texture_menu_drift_eventselect_icon_startpoint_pt2.m3g",          // 220
    "texture_menu_element_about_help_backing.m3g",                     // 221
    "texture_menu_element_about_help_backing_korean_rating.m3g",       // 222
    "texture_menu_element_carstats_backing.m3g",                       // 223
    "texture_menu_element_carstats_bar_backing.m3g",                   // 224
    "texture_menu_element_carstats_bar_backing_tip.m3g",               // 225
    "texture_menu_element_carstats_base_fill.m3g",                     // 226
    "texture_menu_element_carstats_base_tip.m3g",                      // 227
    "texture_menu_element_carstats_upgrade_cur_fill.m3g",              // 228
    "texture_menu_element_carstats_upgrade_cur_tip.m3g",               // 229
    "texture_menu_element_carstats_upgrade_next_fill.m3g",             // 230
    "texture_menu_element_carstats_upgrade_next_tip.m3g",              // 231
    "texture_menu_element_colourbar_backing.m3g",                      // 232
    "texture_menu_element_frame_back_button.m3g",                      // 233
    "texture_menu_element_frame_buttons.m3g",                          // 234
    "",                                                                // 235
    "texture_menu_element_zvt_logo.m3g",                               // 236
    "texture_menu_element_zvt_logo_WorkInProgress.m3g",                // 237
    "texture_menu_element_padlock_locked.m3g",                         // 238
    "texture_menu_element_padlock_unlocked.m3g",                       // 239
    "texture_menu_element_playercash_backing.m3g",                     // 240
    "texture_menu_element_selectcar_backing.m3g",                      // 241
    "texture_menu_element_textitemstrip.m3g",                          // 242
    "texture_menu_element_textitemstrip_02.m3g",                       // 243
    "",                                                                // 244
    "texture_menu_element_title_backing.m3g",                          // 245
    "texture_menu_element_volume_slider.m3g",                          // 246
    "texture_menu_element_volume_slider_backing.m3g",                  // 247
    "texture_menu_levelselect_frame.m3g",                              // 248
    "texture_menu_levelselect_icon_completed.m3g",                     // 249
    "texture_menu_levelselect_icon_endpoint.m3g",                      // 250
    "texture_menu_levelselect_icon_locked.m3g",                        // 251
    "texture_menu_levelselect_icon_replay_endpoint.m3g",               // 252
    "texture_menu_levelselect_icon_replay_startpoint_pt2.m3g",         // 253
    "texture_menu_levelselect_icon_startpoint.m3g",                    // 254
    "texture_menu_levelselect_icon_startpoint_addglow.m3g",            // 255
    "texture_menu_levelselect_icon_startpoint_completed_addglow.m3g",  // 256
    "texture_menu_levelselect_icon_startpoint_pt2.m3g",                // 257
    "texture_menu_levelselect_infotext_backing.m3g",                   // 258
    "texture_menu_levelselect_palmharbor_background.m3g",              // 259
    "texture_menu_levelselect_portcrescent_background.m3g",            // 260
    "texture_menu_levelselect_selectzone_attractflash.m3g",            // 261
    "texture_menu_levelselect_selectzone_background.m3g",              // 262
    "texture_menu_levelselect_selectzone_background_reveal01.m3g",     // 263
    "texture_menu_levelselect_selectzone_background_reveal02.m3g",     // 264
    "texture_menu_levelselect_sunsethills_background.m3g",             // 265
    "texture_menu_levelselect_title_backing.m3g",                      // 266
    "texture_menu_levelselect_window_frame.m3g",                       // 267
    "texture_menu_main_buttonframe_carnames.m3g",                      // 268
    "texture_menu_main_buttonframe_carnames_part2.m3g",                // 269
    "texture_menu_main_buttonframe_carnames_responseflash.m3g",        // 270
    "texture_menu_main_buttonframe_glow_inner.m3g",                    // 271
    "texture_menu_main_buttonframe_glow_outer.m3g",                    // 272
    "texture_mission_completed_icon_trophy.m3g",                       // 273
    "texture_zvtqx_title_load_screen.m3g",                             // 274
    "texture_zvtqx_title_load_screen_WorkInProgress.m3g",              // 275
    "texture_palm_harbor_01_sprint.m3g",                               // 276
    "texture_palm_harbor_02_circuit.m3g",                              // 277
    "texture_palm_harbor_03_circuit.m3g",                              // 278
    "texture_palm_harbor_04_circuit.m3g",                              // 279
    "texture_palm_harbor_05_circuit.m3g",                              // 280
    "texture_palm_harbor_06_circuit.m3g",                              // 281
    "texture_palm_harbor_07_sprint.m3g",                               // 282
    "texture_palm_harbor_08_circuit.m3g",                              // 283
    "texture_pause_menu_pause_backingstrip.m3g",                       // 284
    "texture_port_crescent_01_sprint.m3g",                             // 285
    "texture_port_crescent_02_circuit.m3g",                            // 286
    "texture_port_crescent_03_sprint.m3g",                             // 287
    "texture_port_crescent_04_sprint.m3g",                             // 288
    "texture_port_crescent_05_circuit.m3g",                            // 289
    "texture_port_crescent_06_circuit.m3g",                            // 290
    "texture_port_crescent_07_circuit.m3g",                            // 291
    "texture_port_crescent_08_sprint.m3g",                             // 292
    "texture_QuickRace_ArrowLeft.m3g",                                 // 293
    "texture_QuickRace_ArrowLeft_Glow.m3g",                            // 294
    "texture_QuickRace_ArrowRight.m3g",                                // 295
    "texture_QuickRace_ArrowRight_Glow.m3g",                           // 296
    "texture_QuickRace_button_mycars.m3g",                             // 297
    "texture_QuickRace_button_quickrace.m3g",                          // 298
    "texture_QuickRace_button_stockcars.m3g",                          // 299
    "texture_QuickRace_grey_palm_harbor_01_sprint.m3g",                // 300
    "texture_QuickRace_grey_palm_harbor_02_circuit.m3g",               // 301
    "texture_QuickRace_grey_palm_harbor_03_circuit.m3g",               // 302
    "texture_QuickRace_grey_palm_harbor_04_circuit.m3g",               // 303
    "texture_QuickRace_grey_palm_harbor_05_circuit.m3g",               // 304
    "texture_QuickRace_grey_palm_harbor_06_circuit.m3g",               // 305
    "texture_QuickRace_grey_palm_harbor_07_sprint.m3g",                // 306
    "texture_QuickRace_grey_port_crescent_01_sprint.m3g",              // 307
    "texture_QuickRace_grey_port_crescent_02_circuit.m3g",             // 308
    "texture_QuickRace_grey_port_crescent_03_sprint.m3g",              // 309
    "texture_QuickRace_grey_port_crescent_04_sprint.m3g",              // 310
    "texture_QuickRace_grey_port_crescent_05_circuit.m3g",             // 311
    "texture_QuickRace_grey_port_crescent_06_circuit.m3g",             // 312
    "texture_QuickRace_grey_port_crescent_07_circuit.m3g",             // 313
    "texture_QuickRace_grey_port_crescent_08_sprint.m3g",              // 314
    "texture_QuickRace_grey_sunset_hills_01_circuit.m3g",              // 315
    "texture_QuickRace_grey_sunset_hills_02_circuit.m3g",              // 316
    "texture_QuickRace_grey_sunset_hills_03_circuit.m3g",              // 317
    "texture_QuickRace_grey_sunset_hills_04_sprint.m3g",               // 318
    "texture_QuickRace_grey_sunset_hills_05_sprint.m3g",               // 319
    "texture_QuickRace_grey_sunset_hills_06_sprint.m3g",               // 320
    "texture_QuickRace_grey_sunset_hills_07_circuit.m3g",              // 321
    "texture_QuickRace_grey_sunset_hills_08_sprint.m3g",               // 322
    "texture_QuickRace_palm_harbor_01_sprint.m3g",                     // 323
    "texture_QuickRace_palm_harbor_02_circuit.m3g",                    // 324
    "texture_QuickRace_palm_harbor_03_circuit.m3g",                    // 325
    "texture_QuickRace_palm_harbor_04_circuit.m3g",                    // 326
    "texture_QuickRace_palm_harbor_05_circuit.m3g",                    // 327
    "texture_QuickRace_palm_harbor_06_circuit.m3g",                    // 328
    "texture_QuickRace_palm_harbor_07_sprint.m3g",                     // 329
    "texture_QuickRace_port_crescent_01_sprint.m3g",                   // 330
    "texture_QuickRace_port_crescent_02_circuit.m3g",                  // 331
    "texture_QuickRace_port_crescent_03_sprint.m3g",                   // 332
    "texture_QuickRace_port_crescent_04_sprint.m3g",                   // 333
    "texture_QuickRace_port_crescent_05_circuit.m3g",                  // 334
    "texture_QuickRace_port_crescent_06_circuit.m3g",                  // 335
    "texture_QuickRace_port_crescent_07_circuit.m3g",                  // 336
    "texture_QuickRace_port_crescent_08_sprint.m3g",                   // 337
    "texture_QuickRace_sunset_hills_01_circuit.m3g",                   // 338
    "texture_QuickRace_sunset_hills_02_circuit.m3g",                   // 339
    "texture_QuickRace_sunset_hills_03_circuit.m3g",                   // 340
    "texture_QuickRace_sunset_hills_04_sprint.m3g",                    // 341
    "texture_QuickRace_sunset_hills_05_sprint.m3g",                    // 342
    "texture_QuickRace_sunset_hills_06_sprint.m3g",                    // 343
    "texture_QuickRace_sunset_hills_07_circuit.m3g",                   // 344
    "texture_QuickRace_sunset_hills_08_sprint.m3g",                    // 345
    "texture_QuickRace_Text_zone.m3g",                                 // 346
    "texture_QuickRaceCarSelectionBkgd.m3g",                           // 347
    "texture_QuickRaceMyCarButton.m3g",                                // 348
    "texture_QuickRaceMyCarButton_Glow.m3g",                           // 349
    "texture_QuickRaceSelection.m3g",                                  // 350
    "texture_QuickRaceSelection_Background.m3g",                       // 351
    "texture_QuickRaceSelectionBKGD.m3g",                              // 352
    "texture_QuickRaceSelectionButton_Background.m3g",                 // 353
    "texture_QuickRaceSelectionButton_Background_Glow.m3g",            // 354
    "texture_QuickRaceSelectionButton_Foreground.m3g",                 // 355
    "texture_QuickRaceSelectionButton_Foreground_Glow.m3g",            // 356
    "texture_QuickRaceSelectionButton_Glow.m3g",                       // 357
    "texture_QuickRaceSelectionHeader.m3g",                            // 358
    "texture_QuickRaceSingleButton.m3g",                               // 359
    "texture_QuickRaceSingleButton_Glow.m3g",                          // 360
    "texture_race_message_backing.m3g",                                // 361
    "texture_rain.m3g",                                                // 362
    "texture_roadtex_causeway.m3g",                                    // 363
    "texture_scanline_bluebar.m3g",                                    // 364
    "texture_skyline_causeway.m3g",                                    // 365
    "texture_skyline_downtown.m3g",                                    // 366
    "texture_skyline_lightning_01.m3g",                                // 367
    "texture_skyline_lightning_02.m3g",                                // 368
    "texture_skyline_palmharbour.m3g",                                 // 369
    "texture_skyline_portcrescent.m3g",                                // 370
    "texture_skyline_sunsethills.m3g",                                 // 371
    "texture_splash_copflare_blue.m3g",                                // 372
    "texture_splash_copflare_red.m3g",                                 // 373
    "texture_splash_zvt.m3g",                                          // 374
    "texture_spoilers.m3g",                                            // 375
    "texture_sunset_hills_01_circuit.m3g",                             // 376
    "texture_sunset_hills_02_circuit.m3g",                             // 377
    "texture_sunset_hills_03_circuit.m3g",                             // 378
    "texture_sunset_hills_04_sprint.m3g",                              // 379
    "texture_sunset_hills_05_sprint.m3g",                              // 380
    "texture_sunset_hills_06_sprint.m3g",                              // 381
    "texture_sunset_hills_07_circuit.m3g",                             // 382
    "texture_sunset_hills_08_sprint.m3g",                              // 383
    "texture_swipe_arrows_right.m3g",                                  // 384
    "texture_TrackSelection_Lock.m3g",                                 // 385
    "texture_TrackSelection_Text_zone.m3g",                            // 386
    "texture_TrackSelection_Text_zone_Glow.m3g",                       // 387
    "texture_TrackSelection_Text_zoneLocked.m3g",                      // 388
    "texture_tutorial_steering_01.m3g",                                // 389
    "texture_tutorial_steering_02.m3g",                                // 390
    "",                                                                // 391
    "texture_vinyls_01.m3g",                                           // 392
    "texture_vinyls_02.m3g",                                           // 393
    "texture_vinyls_03.m3g",                                           // 394
    "texture_vinyls_04.m3g",                                           // 395
    "texture_visual_tutorial_backing_strip.m3g",                       // 396
    "texture_visual_tutorial_brake.m3g",                               // 397
    "texture_visual_tutorial_drift.m3g",                               // 398
    "texture_visual_tutorial_free_camera_01.m3g",                      // 399
    "texture_visual_tutorial_free_camera_02.m3g",                      // 400
    "texture_visual_tutorial_free_camera_03.m3g",                      // 401
    "texture_visual_tutorial_free_camera_04.m3g",                      // 402
    "texture_visual_tutorial_nitro.m3g",                               // 403
    "texture_visual_tutorial_pause.m3g",                               // 404
    "texture_visual_tutorial_chronoslip.m3g",                          // 405
    "texture_visual_tutorial_steering_01.m3g",                         // 406
    "texture_visual_tutorial_steering_02.m3g",                         // 407
    "texture_wheels_01.m3g",                                           // 408
    "texture_wheels_02.m3g",                                           // 409
    "title.png",                                                       // 410
    "titlehighlight.png",                                              // 411
    "titlekorean.png",                                                 // 412
    "tunershop.bin",                                                   // 413
    "ui_alley.m3g",                                                    // 414
    "ui_character_boss.png",                                           // 415
    "ui_character_carmen.png",                                         // 416
    "ui_character_chase.png",                                          // 417
    "ui_character_gmac.png",                                           // 418
    "ui_character_nickel.png",                                         // 419
    "ui_character_rose.png",                                           // 420
    "ui_character_speak.png",                                          // 421
    "ui_character_zack.png",                                           // 422
    "ui_garage.m3g",                                                   // 423
    "ui_garage_accessories.m3g",                                       // 424
    "ui_garage_add.m3g",                                               // 425
    "ui_garage_add02.m3g",                                             // 426
    "ui_garage_add03.m3g",                                             // 427
    "ui_garage_anim.m3g",                                              // 428
    "ui_garage_anims.m3g",                                             // 429
    "ui_garage_anims02.m3g",                                           // 430
    "ui_garage_anims03.m3g",                                           // 431
    "wheels.m3g",                                                      // 432
    "causeway_chasedown_hector.bin",                                   // 433
    "causeway_driftmode.bin",                                          // 434
    "causeway_hwybattle.bin",                                          // 435
    "downtown_chasedown_gmac.bin",                                     // 436
    "downtown_driftmode.bin",                                          // 437
    "downtown_lapko.bin",                                              // 438
    "downtown_tutorial.bin",                                           // 439
    "palmharbour_bounty.bin",                                          // 440
    "palmharbour_chasedown_chase.bin",                                 // 441
    "palmharbour_chasedown_nickel.bin",                                // 442
    "palmharbour_circuit.bin",                                         // 443
    "palmharbour_driftmode.bin",                                       // 444
    "palmharbour_hotcar_betrayed.bin",                                 // 445
    "palmharbour_hotcar_hornet.bin",                                   // 446
    "portcrescent_bounty.bin",                                         // 447
    "portcrescent_circuit.bin",                                        // 448
    "portcrescent_coptakeout.bin",                                     // 449
    "portcrescent_driftmode.bin",                                      // 450
    "portcrescent_hotcar_decoy.bin",                                   // 451
    "portcrescent_hotcar_versus.bin",                                  // 452
    "portcrescent_lapko.bin",                                          // 453
    "portcrescent_sprint.bin",                                         // 454
    "sunsethills_chasedown_zack.bin",                                  // 455
    "sunsethills_circuit.bin",                                         // 456
    "sunsethills_coptakeout.bin",                                      // 457
    "sunsethills_driftmode.bin",                                       // 458
    "sunsethills_hotcar_chop.bin",                                     // 459
    "sunsethills_hotcar_mint.bin",                                     // 460
    "sunsethills_hwybattle.bin",                                       // 461
    "sunsethills_sprint.bin",                                          // 462
    "bgm_lowtide_harbour_lights.mp3",                                  // 463
    "bgm_lowtide_night_shift.mp3",                                     // 464
    "bgm_arclight_sunset_run.mp3",                                     // 465
    "bgm_arclight_overdrive.mp3",                                      // 466
    "sfx3d_police_horn.wav",                                           // 467
    "sfx3d_police_siren_long_loop.wav",                                // 468
    "sfx3d_police_siren_manual_01.wav",                                // 469
    "sfx3d_police_siren_manual_02.wav",                                // 470
    "sfx3d_police_siren_merged_loop.wav",                              // 471
    "sfx3d_police_siren_short_loop.wav",                               // 472
    "sfx_240sx_cruise_hi.wav",                                         // 473
    "sfx_240sx_cruise_lo.wav",                                         // 474
    "sfx_240sx_cruise_med.wav",                                        // 475
    "sfx_911_cruise_hi.wav",                                           // 476
    "sfx_911_cruise_lo.wav",                                           // 477
    "sfx_911_cruise_med.wav",                                          // 478
    "sfx_Accept.wav",                                                  // 479
    "sfx_carrera_cruise_hi.wav",                                       // 480
    "sfx_carrera_cruise_lo.wav",                                       // 481
    "sfx_carrera_cruise_med.wav",                                      // 482
    "sfx_event_highlight.wav",                                         // 483
    "sfx_evo_cruise_hi.wav",                                           // 484
    "sfx_evo_cruise_lo.wav",                                           // 485
    "sfx_evo_cruise_med.wav",                                          // 486
    "sfx_fade_in_window.wav",                                          // 487
    "sfx_fade_out_window.wav",                                         // 488
    "sfx_firebird_cruise_hi.wav",                                      // 489
    "sfx_firebird_cruise_lo.wav",                                      // 490
    "sfx_firebird_cruise_med.wav",                                     // 491
    "sfx_fordgt_cruise_hi.wav",                                        // 492
    "sfx_fordgt_cruise_lo.wav",                                        // 493
    "sfx_fordgt_cruise_med.wav",                                       // 494
    "sfx_gallardo_cruise_hi.wav",                                      // 495
    "sfx_gallardo_cruise_lo.wav",                                      // 496
    "sfx_gallardo_cruise_med.wav",                                     // 497
    "sfx_game_car_horn_1.wav",                                         // 498
    "sfx_game_car_horn_2.wav",                                         // 499
    "sfx_game_car_horn_3.wav",                                         // 500
    "sfx_game_car_passing_1.wav",                                      // 501
    "sfx_game_car_passing_2.wav",                                      // 502
    "sfx_game_collision_crash_0.wav",                                  // 503
    "sfx_game_collision_crash_1.wav",                                  // 504
    "sfx_game_collision_front_bump_0.wav",                             // 505
    "sfx_game_collision_front_bump_1.wav",                             // 506
    "sfx_game_collision_front_hit_0.wav",                              // 507
    "sfx_game_collision_front_hit_1.wav",                              // 508
    "sfx_game_collision_obj_cone_1.wav",                               // 509
    "sfx_game_collision_obj_cone_2.wav",                               // 510
    "sfx_game_collision_obj_cone_3.wav",                               // 511
    "sfx_game_collision_obj_crate.wav",                                // 512
    "sfx_game_collision_obj_dumpster.wav",                             // 513
    "sfx_game_collision_obj_road_block_1.wav",                         // 514
    "sfx_game_collision_obj_road_block_2.wav",                         // 515
    "sfx_game_collision_obj_road_block_3.wav",                         // 516
    "sfx_game_collision_side_bump_0.wav",                              // 517
    "sfx_game_collision_side_bump_1.wav",                              // 518
    "sfx_game_collision_side_hit_0.wav",                               // 519
    "sfx_game_collision_side_hit_1.wav",                               // 520
    "sfx_game_countdown.wav",                                          // 521
    "sfx_game_nitro_loop.wav",                                         // 522
    "sfx_game_nitro_off.wav",                                          // 523
    "sfx_game_nitro_on.wav",                                           // 524
    "sfx_game_skyline_cruise_hi.wav",                                  // 525
    "sfx_game_skyline_cruise_lo.wav",                                  // 526
    "sfx_game_skyline_cruise_med.wav",                                 // 527
    "sfx_game_skyline_idle.wav",                                       // 528
    "sfx_game_skyline_shift_down.wav",                                 // 529
    "sfx_game_skyline_shift_up.wav",                                   // 530
    "sfx_game_skyline_turbo.wav",                                      // 531
    "sfx_game_slipstream.wav",                                         // 532
    "sfx_game_chronoslip_begin.wav",                                   // 533
    "sfx_game_chronoslip_end.wav",                                     // 534
    "sfx_game_style_points_in.wav",                                    // 535
    "sfx_game_style_points_out.wav",                                   // 536
    "sfx_game_tire_asphalt.wav",                                       // 537
    "sfx_game_tire_sidewalk.wav",                                      // 538
    "sfx_game_tire_skids_01.wav",                                      // 539
    "sfx_game_tire_skids_02.wav",                                      // 540
    "sfx_game_tunnel.wav",                                             // 541
    "sfx_game_wind.wav",                                               // 542
    "sfx_heli_merged.wav",                                             // 543
    "sfx_heli_rotormain.wav",                                          // 544
    "sfx_heli_rotortail.wav",                                          // 545
    "sfx_m3_cruise_hi.wav",                                            // 546
    "sfx_m3_cruise_lo.wav",                                            // 547
    "sfx_m3_cruise_med.wav",                                           // 548
    "sfx_mazspd3_cruise_hi.wav",                                       // 549
    "sfx_mazspd3_cruise_lo.wav",                                       // 550
    "sfx_mazspd3_cruise_med.wav",                                      // 551
    "sfx_menu_back.wav",                                               // 552
    "sfx_menu_button.wav",                                             // 553
    "sfx_menu_button_trans_in.wav",                                    // 554
    "sfx_menu_button_trans_out.wav",                                   // 555
    "sfx_menu_glow_flare.wav",                                         // 556
    "sfx_menu_map_enter.wav",                                          // 557
    "sfx_menu_map_exit.wav",                                           // 558
    "sfx_menu_map_pulse.wav",                                          // 559
    "sfx_menu_map_zoom_in.wav",                                        // 560
    "sfx_menu_map_zoom_out.wav",                                       // 561
    "sfx_menu_select_mission.wav",                                     // 562
    "sfx_menu_upgrade_mod_next.wav",                                   // 563
    "sfx_menu_upgrade_mod_paint_down.wav",                             // 564
    "sfx_menu_upgrade_mod_paint_up.wav",                               // 565
    "sfx_menu_upgrade_mod_susheight_down.wav",                         // 566
    "sfx_menu_upgrade_mod_susheight_up.wav",                           // 567
    "sfx_menu_upgrade_purchase_accel.wav",                             // 568
    "sfx_menu_upgrade_purchase_bodywork.wav",                          // 569
    "sfx_menu_upgrade_purchase_nitro.wav",                             // 570
    "sfx_menu_upgrade_purchase_paint.wav",                             // 571
    "sfx_menu_upgrade_purchase_prefix.wav",                            // 572
    "sfx_menu_upgrade_purchase_vinyl.wav",                             // 573
    "sfx_money_reward.wav",                                            // 574
    "sfx_must67_cruise_hi.wav",                                        // 575
    "sfx_must67_cruise_lo.wav",                                        // 576
    "sfx_must67_cruise_med.wav",                                       // 577
    "sfx_mustanggt_cruise_hi.wav",                                     // 578
    "sfx_mustanggt_cruise_lo.wav",                                     // 579
    "sfx_mustanggt_cruise_med.wav",                                    // 580
    "sfx_mystery_cruise_hi.wav",                                       // 581
    "sfx_mystery_cruise_lo.wav",                                       // 582
    "sfx_mystery_cruise_med.wav",                                      // 583
    "sfx_point_count_loop.wav",                                        // 584
    "sfx_r35_cruise_hi.wav",                                           // 585
    "sfx_r35_cruise_lo.wav",                                           // 586
    "sfx_r35_cruise_med.wav",                                          // 587
    "sfx_race_fail.wav",                                               // 588
    "sfx_race_start.wav",                                              // 589
    "sfx_race_win.wav",                                                // 590
    "sfx_rx8_cruise_hi.wav",                                           // 591
    "sfx_rx8_cruise_lo.wav",                                           // 592
    "sfx_rx8_cruise_med.wav",                                          // 593
    "sfx_sl65_cruise_hi.wav",                                          // 594
    "sfx_sl65_cruise_lo.wav",                                          // 595
    "sfx_sl65_cruise_med.wav",                                         // 596
    "sfx_solstice_cruise_hi.wav",                                      // 597
    "sfx_solstice_cruise_lo.wav",                                      // 598
    "sfx_solstice_cruise_med.wav",                                     // 599
    "sfx_srt8_cruise_hi.wav",                                          // 600
    "sfx_srt8_cruise_lo.wav",                                          // 601
    "sfx_srt8_cruise_med.wav",                                         // 602
    "sfx_viper_cruise_hi.wav",                                         // 603
    "sfx_viper_cruise_lo.wav",                                         // 604
    "sfx_viper_cruise_med.wav",                                        // 605
    "sfx_vwgolf_cruise_hi.wav",                                        // 606
    "sfx_vwgolf_cruise_lo.wav",                                        // 607
    "sfx_vwgolf_cruise_med.wav",                                       // 608
    "sfx_whoosh.wav",                                                  // 609
    "sfx_zonda_cruise_hi.wav",                                         // 610
    "sfx_zonda_cruise_lo.wav",                                         // 611
    "sfx_zonda_cruise_med.wav",                                        // 612
    "0font_large.rff",                                                 // 613
    "0font_large_bluegrey.png",                                        // 614
    "0font_large_white.png",                                           // 615
    "0font_med.rff",                                                   // 616
    "0font_med_allcaps.rff",                                           // 617
    "0font_med_bluegrey.png",                                          // 618
    "0font_med_grey.png",                                              // 619
    "0font_med_greyblack.png",                                         // 620
    "0font_med_orange.png",                                            // 621
    "0font_numbers.png",                                               // 622
    "0font_numbers.rff",                                               // 623
    "0font_small.rff",                                                 // 624
    "0font_small_allcaps.rff",                                         // 625
    "0font_small_ar.rff",                                              // 626
    "0font_small_grey.png",                                            // 627
    "0font_small_greywhite.png",                                       // 628
    "0font_small_ja.rff",                                              // 629
    "0font_small_orange.png",                                          // 630
    "0font_small_th.rff",                                              // 631
    "0font_small_white.png",                                           // 632
    "0font_small_white_ar.png",                                        // 633
    "0font_small_white_ja.png",                                        // 634
    "0font_small_white_th.png",                                        // 635
    "0font_small_white_zh_cn.png",                                     // 636
    "0font_small_white_zh_tw.png",                                     // 637
    "0font_small_yellow.png",                                          // 638
    "0font_small_zh_cn.rff",                                           // 639
    "0font_small_zh_tw.rff",                                           // 640
    "0font_tacho.png",                                                 // 641
    "0font_tacho.rff",                                                 // 642
    "hdr",                                                             // 643
    "tracks.bin",                                                      // 644
    "Movie01.m4v",                                                     // 645
    "Movie0203.m4v",                                                   // 646
    "Movie04.m4v",                                                     // 647
    "Movie05.m4v",                                                     // 648
    "Movie06.m4v",                                                     // 649
    "Movie07.m4v",                                                     // 650
    "Movie08.m4v",                                                     // 651
    "Movie09.m4v",                                                     // 652
    "Movie10.m4v",                                                     // 653
    "Movie1113.m4v",                                                   // 654
    "Movie12.m4v",                                                     // 655
    "Movie14.m4v",                                                     // 656
    "Movie15.m4v",                                                     // 657
    "Movie16.m4v",                                                     // 658
    "Movie17.m4v",                                                     // 659
    "Movie18.m4v",                                                     // 660
    "Movie19.m4v",                                                     // 661
};

// By sound id: the music (0-3), then the effects, grouped by where the game plays them.
const int ResourceManager::MEDIA_DATA_SETS[SOUND_COUNT] = {
    463, 464, 465, 466, 479, 552, 553, 556, 562, 557,  // 0
    558, 560, 561, 559, 554, 555, 589, 590, 588, 487,  // 10
    488, 483, 572, 569, 568, 570, 571, 573, 563, 564,  // 20
    565, 566, 567, 521, 533, 534, 524, 523, 522, 537,  // 30
    538, 539, 540, 528, 526, 527, 525, 530, 529, 531,  // 40
    473, 475, 474, 476, 478, 477, 480, 482, 481, 484,  // 50
    486, 485, 489, 491, 490, 495, 497, 496, 492, 494,  // 60
    493, 546, 548, 547, 549, 551, 550, 578, 580, 579,  // 70
    581, 583, 582, 585, 587, 586, 591, 593, 592, 594,  // 80
    596, 595, 597, 599, 598, 600, 602, 601, 603, 605,  // 90
    604, 606, 608, 607, 610, 612, 611, 575, 577, 576,  // 100
    505, 506, 517, 518, 507, 508, 519, 520, 503, 504,  // 110
    544, 545, 543, 468, 472, 469, 470, 467, 471, 509,  // 120
    510, 511, 512, 513, 514, 515, 516, 501, 541, 542,  // 130
    532, 502, 498, 499, 500, 535, 536, 574, 584, 609,  // 140
};

// The size in bytes of every resource's file, parallel to the names (0 for a reserved row): the
// files of the sample folder, as `python3 -m tools.respack sizes` prints them.
const int ResourceManager::RESOURCE_FILESIZE_LIST[RESOURCE_COUNT] = {
    8,      527,    2376,    2235,   10270,  35527,  7979,   2545,   55229,  54972,   // 0
    55470,  55052,  56292,   17324,  15651,  18076,  16161,  18075,  16161,  16931,   // 10
    20267,  52705,  53343,   56291,  54588,  55686,  55467,  52872,  55226,  54590,   // 20
    55052,  52881,  55471,   53142,  53942,  55689,  3309,   187926, 8500,   954,     // 30
    738,    187926, 6062,    2286,   33558,  2022,   590,    377,    377,    377,     // 40
    377,    377,    377,     377,    377,    20474,  362,    119,    894,    24106,   // 50
    294,    187929, 187930,  24849,  712,    14166,  14652,  2931,   187929, 65647,   // 60
    98422,  196723, 49275,   196722, 49274,  196724, 49276,  196727, 49279,  196727,  // 70
    49279,  196729, 196726,  49278,  196724, 49276,  196726, 49278,  196722, 49274,   // 80
    196721, 49273,  196721,  49273,  196728, 49280,  196720, 49272,  196724, 49276,   // 90
    196727, 49279,  196721,  49273,  196725, 49277,  196726, 49278,  196723, 49275,   // 100
    196724, 49276,  24715,   65649,  524424, 12406,  12409,  12409,  12407,  12412,   // 110
    12413,  12412,  49275,   131191, 65652,  8319,   16512,  65664,  65673,  16513,   // 120
    16514,  16516,  16513,   32899,  32904,  131200, 8322,   32894,  32896,  65674,   // 130
    65672,  65675,  65673,   65668,  65669,  8337,   8335,   65662,  16525,  16526,   // 140
    16527,  16520,  8326,    32903,  65671,  65667,  4234,   98422,  524405, 8314,    // 150
    8315,   32904,  32904,   32904,  32904,  32904,  32904,  12412,  16508,  16506,   // 160
    16508,  0,      16518,   16512,  16509,  16506,  16516,  16518,  16514,  16519,   // 170
    16514,  0,      16513,   16519,  16515,  16511,  16518,  16517,  0,      16513,   // 180
    16512,  16517,  16517,   16514,  16516,  16518,  16511,  16517,  16519,  16521,   // 190
    16517,  16515,  16512,   16515,  16524,  16516,  16515,  16518,  16514,  16513,   // 200
    16513,  16512,  0,       16511,  0,      16510,  131211, 16527,  16539,  16528,   // 210
    16532,  524425, 32919,   131207, 8331,   8335,   8329,   8328,   8336,   8335,    // 220
    8337,   8336,   32904,   16520,  16516,  0,      32895,  32910,  16517,  16519,   // 230
    65673,  32904,  65668,   65671,  0,      131204, 8324,   8332,   65664,  16521,   // 240
    16520,  16518,  16527,   16533,  16522,  16530,  16540,  16526,  262283, 393360,  // 250
    393362, 65682,  1573008, 65689,  393369, 393361, 32904,  32903,  16520,  16526,   // 260
    16534,  16522,  16522,   16519,  24705,  24720,  262271, 262272, 262272, 262272,  // 270
    262272, 262272, 262271,  262272, 32903,  262273, 262274, 262273, 262273, 262274,  // 280
    262274, 262274, 262273,  16509,  16514,  16510,  16515,  16513,  16516,  16516,   // 290
    16526,  65679,  16527,   65679,  16527,  16527,  16526,  16528,  65681,  65680,   // 300
    16528,  16529,  16529,   65681,  16528,  65680,  16528,  65680,  16527,  65679,   // 310
    16527,  16528,  16527,   16521,  65674,  16522,  65674,  16522,  16522,  16521,   // 320
    16523,  65676,  65675,   16523,  16524,  16524,  65676,  16523,  65675,  16523,   // 330
    65675,  16522,  65674,   16522,  16523,  16522,  32893,  65667,  16510,  16515,   // 340
    32892,  65671,  262272,  65677,  16530,  65677,  16530,  16519,  32898,  16511,   // 350
    16516,  32894,  16494,   12410,  16506,  24698,  24698,  6270,   6270,   24701,   // 360
    24702,  24701,  16510,   16509,  16500,  196722, 262273, 262273, 262273, 262272,  // 370
    262272, 262272, 262273,  262272, 16508,  16509,  131202, 16519,  131208, 65662,   // 380
    65662,  0,      131187,  131187, 131187, 131187, 32903,  32895,  131199, 32904,   // 390
    32904,  32904,  32904,   32895,  32895,  32900,  65669,  65669,  196723, 49267,   // 400
    75011,  35022,  54194,   916,    45169,  4735,   5156,   4842,   4856,   4053,    // 410
    4768,   4322,   4808,    50866,  31420,  2077,   624,    871,    1320,   2399,    // 420
    3239,   3543,   35569,   1278,   603,    1665,   1555,   527,    957,    565,     // 430
    1192,   1364,   1264,    907,    527,    1295,   1424,   1297,   969,    1017,    // 440
    577,    1381,   1376,    1019,   1407,   1197,   1163,   1089,   871,    1297,    // 450
    1161,   1577,   1383,    615254, 549635, 512854, 640275, 17684,  22094,  26504,   // 460
    26504,  22094,  22094,   22094,  22094,  22094,  22094,  22094,  22094,  6216,    // 470
    22094,  22094,  22094,   8864,   22094,  22094,  22094,  11068,  11068,  22094,   // 480
    22094,  22094,  22094,   22094,  22094,  22094,  22094,  22094,  22094,  22094,   // 490
    22094,  39734,  30912,   30912,  30912,  13274,  13274,  13274,  13274,  13274,   // 500
    13274,  13274,  13274,   30912,  30912,  30912,  30912,  13274,  13274,  13274,   // 510
    13274,  9746,   22094,   6658,   6658,   22094,  22094,  22094,  22094,  13274,   // 520
    13274,  17684,  158804,  26504,  26504,  14156,  10628,  22094,  22094,  22094,   // 530
    22094,  26504,  26504,   22094,  22094,  22094,  22094,  22094,  22094,  22094,   // 540
    22094,  22094,  4012,    2690,   5336,   5336,   7980,   13274,  13274,  11068,   // 550
    7100,   7100,   10628,   2248,   4454,   4454,   9746,   9746,   17684,  13274,   // 560
    17684,  15478,  20770,   9746,   19888,  22094,  22094,  22094,  22094,  22094,   // 570
    22094,  22094,  22094,   22094,  22094,  22094,  22094,  22094,  40616,  6658,    // 580
    38848,  22094,  22094,   22094,  22094,  22094,  22094,  22094,  22094,  22094,   // 590
    22094,  22094,  22094,   22094,  22094,  22094,  22094,  22094,  22094,  26504,   // 600
    22094,  22094,  22094,   4010,   41709,  37719,  3594,   3594,   27738,  27006,   // 610
    27300,  27167,  7372,    258,    3339,   3339,   3684,   18850,  19065,  3339,    // 620
    18857,  3339,   17911,   21949,  17911,  17911,  17911,  17911,  18868,  3339,    // 630
    3339,   7264,   150,     170,    302,    349651, 451013, 523606, 422515, 487815,  // 640
    330455, 447033, 514433,  404320, 476008, 324179, 400123, 571702, 401532, 480470,  // 650
    334044, 399529,                                                                   // 660
};

// By sound id: 1 the music (.mp3), 4 the effects (.wav).
const int ResourceManager::MEDIA_DATA_FORMATS[SOUND_COUNT] = {
    1, 1, 1, 1, 4, 4, 4, 4, 4, 4,  // 0
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 10
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 20
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 30
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 40
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 50
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 60
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 70
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 80
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 90
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 100
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 110
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 120
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 130
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // 140
};

// skydomes.m3g, objects.m3g, fx.m3g.
const short ResourceManager::MERGE_FILES[MERGE_FILE_COUNT] = {66, 59, 44};

// By image slot: RAvovar, title, padlock, the eight portraits (carmen, chase, boss, gmac, nickel,
// rose, speak, zack), loading, ResError, titlekorean.
const short ResourceManager::IMAGE_RES_IDS[IMAGE_RES_COUNT] = {7,   410, 60,  416, 417, 415, 418,
                                                               419, 420, 421, 422, 55,  65,  412};
