#pragma once

// The catalogue's 212 keys in field order, each with how its entries are made (see
// code_list_entry.hpp). The order is fixed: first the keys whose two entries are one text,
// grouped by timing set T1 to T27, then those with irregular texts; then the keys whose entries
// differ between Model 1 and Model 2, among them the two keys with a Model 1 entry only.
//
// Expanded with three row macros: SAME(key, entry) for one text in both models,
// PAIR(key, model1, model2), and SINGLE(key, model1).

// clang-format off
#define TVREMOTE_CODE_KEYS(SAME, PAIR, SINGLE) \
  /* Same text in both models, timing set T1. */ \
  SAME(CMD_TV_CONTENT, timing(1, 0x79)) \
  SAME(CMD_TV_DIGIT_SEPARATOR, timing(1, 0x23)) \
  SAME(CMD_TV_DMA, timing(1, 0x63)) \
  SAME(CMD_TV_E_MODE, timing(1, 0x94)) \
  /* Same text in both models, timing set T2. */ \
  SAME(CMD_TV_MTS_SAP, timing(2, 0x00)) \
  SAME(CMD_TV_SRS, timing(2, 0x6E)) \
  SAME(CMD_TV_SLEEP, timing(2, 0x03)) \
  /* Same text in both models, timing set T4. */ \
  SAME(CMD_TV_ACCESSIBILITY, timing(4, 0x59)) \
  SAME(CMD_TV_AMBIENT_MODE, timing(4, 0xF6)) \
  SAME(CMD_TV_APP_YOUTUBE, timing(4, 0xFA)) \
  SAME(CMD_TV_AUTO_PROGRAM, timing(4, 0x3A)) \
  SAME(CMD_TV_EXIT_APP, timing(4, 0x76)) \
  SAME(CMD_TV_EXTRA, timing(4, 0xAF)) \
  SAME(CMD_TV_HELP, timing(4, 0x3F)) \
  SAME(CMD_TV_INPUT_AMAZON_PRIME, timing(4, 0xF4)) \
  SAME(CMD_TV_INPUT_AV3, timing(4, 0xEC)) \
  SAME(CMD_TV_INPUT_DTV, timing(4, 0x43)) \
  SAME(CMD_TV_INPUT_GAME, timing(4, 0x40)) \
  SAME(CMD_TV_INPUT_PC1, timing(4, 0x69)) \
  SAME(CMD_TV_INPUT_PC2, timing(4, 0xD8)) \
  SAME(CMD_TV_INPUT_SHAHID, timing(4, 0xCD)) \
  SAME(CMD_TV_INPUT_TV_PLUS, timing(4, 0xB4)) \
  SAME(CMD_TV_INPUT_USB, timing(4, 0x8C)) \
  SAME(CMD_TV_INPUT_ZEE5, timing(4, 0xB1)) \
  SAME(CMD_TV_JOYPAD, timing(4, 0xCE)) \
  SAME(CMD_TV_JOYPAD_2, timing(4, 0xD2)) \
  SAME(CMD_TV_KEYPAD_OPTION, timing(4, 0xD3)) \
  SAME(CMD_TV_MENU_HOME, timing(4, 0x79)) \
  SAME(CMD_TV_MULTIVIEW, timing(4, 0xEF)) \
  SAME(CMD_TV_NUMBER_PAD, timing(4, 0x9C)) \
  SAME(CMD_TV_SMART_HUB_ALTERNATE, timing(4, 0x76)) \
  SAME(CMD_TV_HUB, timing(4, 0x79)) \
  SAME(CMD_TV_MENUT, timing(4, 0x1A)) \
  SAME(CMD_TV_LAST, timing(4, 0x13)) \
  SAME(CMD_TV_INPUT, timing(4, 0x01)) \
  SAME(CMD_TV_MANUAL, timing(4, 0x3F)) \
  SAME(CMD_TV_LIST, timing(4, 0x6B)) \
  SAME(CMD_TV_ADD, timing(4, 0x25)) \
  SAME(CMD_TV_AV, timing(4, 0x01)) \
  SAME(CMD_TV_BACK, timing(4, 0x58)) \
  /* Same text in both models, timing set T5. */ \
  SAME(CMD_TV_CC, timing(5, 0x25)) \
  SAME(CMD_TV_DIGIT_100, timing(5, 0x23)) \
  SAME(CMD_TV_ENTER, timing(5, 0x68)) \
  SAME(CMD_TV_EXIT, timing(5, 0x2D)) \
  SAME(CMD_TV_FORMAT_PANORAMA, timing(5, 0xE2)) \
  SAME(CMD_TV_FORMAT_SCROLL, timing(5, 0x3E)) \
  SAME(CMD_TV_FORMAT_WIDE, timing(5, 0xE4)) \
  SAME(CMD_TV_PICTURE_MODE_CUSTOM, timing(5, 0xBC)) \
  SAME(CMD_TV_PIP, timing(5, 0x20)) \
  SAME(CMD_TV_PIP_INPUT, timing(5, 0x24)) \
  SAME(CMD_TV_PIP_POSITION, timing(5, 0x22)) \
  SAME(CMD_TV_PIP_SIZE, timing(5, 0x2F)) \
  SAME(CMD_TV_PIP_SWAP, timing(5, 0x21)) \
  SAME(CMD_TV_POWER_ON, timing(5, 0x99)) \
  SAME(CMD_TV_PREVIOUS_CHANNEL, timing(5, 0x13)) \
  SAME(CMD_TV_SOUND, timing(5, 0x2B)) \
  /* Same text in both models, timing set T8. */ \
  SAME(CMD_TV_FORWARD_NEXT, timing(8, 0x48)) \
  SAME(CMD_TV_REVERSE_PREVIOUS, timing(8, 0x45)) \
  /* Same text in both models, timing set T9. */ \
  SAME(CMD_TV_PAUSE, timing(9, 0x4A)) \
  SAME(CMD_TV_RECORD, timing(9, 0x49)) \
  SAME(CMD_TV_E_MANUAL, timing(9, 0x3F)) \
  SAME(CMD_TV_PREVIOUS, timing(9, 0x45)) \
  SAME(CMD_TV_SOCIAL_TV, timing(9, 0x64)) \
  SAME(CMD_TV_SMART_HUB, timing(9, 0x79)) \
  /* Same text in both models, timing set T10. */ \
  SAME(CMD_TV_3_SPEED, timing(10, 0x3C)) \
  SAME(CMD_TV_DTS, timing(10, 0x6E)) \
  SAME(CMD_TV_INPUT_BLUETOOTH, timing(10, 0xD1)) \
  SAME(CMD_TV_MENU_MAIN, timing(10, 0x1A)) \
  /* Same text in both models, timing set T11. */ \
  SAME(CMD_TV_AMAZON, timing(11, 0xF4)) \
  SAME(CMD_TV_APP_NETFLIX, timing(11, 0xF3)) \
  SAME(CMD_TV_BLUETOOTH_SCAN, timing(11, 0xD1)) \
  SAME(CMD_TV_BROWSER, timing(11, 0x37)) \
  SAME(CMD_TV_CLOCK_SET, timing(11, 0x87)) \
  SAME(CMD_TV_DTS_TRUSOUND, timing(11, 0x6E)) \
  SAME(CMD_TV_INPUT_HDMI_4, timing(11, 0xC5)) \
  SAME(CMD_TV_INPUT_YAHOO_HOT_APPS, timing(11, 0x53)) \
  SAME(CMD_TV_NETFLIX, timing(11, 0xF3)) \
  SAME(CMD_TV_RECOMENDED_SECOND_PRESS, timing(11, 0xB5)) \
  SAME(CMD_TV_YAHOO_HOT_APPS, timing(11, 0x53)) \
  /* Same text in both models, timing set T12. */ \
  SAME(CMD_TV_ANYNET, timing(12, 0x97)) \
  /* Same text in both models, timing set T13. */ \
  SAME(CMD_TV_BLANK, timing(13, 0x24)) \
  SAME(CMD_TV_LOCK, timing(13, 0x77)) \
  SAME(CMD_TV_MAGIC_INFO, timing(13, 0x30)) \
  SAME(CMD_TV_MAGIC_INFO_LITE, timing(13, 0x5B)) \
  SAME(CMD_TV_SPORTS, timing(13, 0xB8)) \
  /* Same text in both models, timing set T14. */ \
  SAME(CMD_TV_CAMERA, timing(14, 0x1E)) \
  SAME(CMD_TV_HISTORY, timing(14, 0xD0)) \
  /* Same text in both models, timing set T15. */ \
  SAME(CMD_TV_CHANNEL_ADD_DELETE, timing(15, 0x19)) \
  SAME(CMD_TV_DISPLAY, timing(15, 0x1F)) \
  SAME(CMD_TV_DNIE_TOGGLE, timing(15, 0x6D)) \
  SAME(CMD_TV_DTV, timing(15, 0x43)) \
  SAME(CMD_TV_FORMAT_ZOOM_1, timing(15, 0x53)) \
  SAME(CMD_TV_FORMAT_ZOOM_2, timing(15, 0xE1)) \
  SAME(CMD_TV_FREEZE, timing(15, 0x42)) \
  SAME(CMD_TV_INPUT_ANYNET, timing(15, 0x97)) \
  SAME(CMD_TV_INPUT_DVI_1, timing(15, 0xFF)) \
  SAME(CMD_TV_INPUT_VIDEO_1, timing(15, 0xC1)) \
  SAME(CMD_TV_INPUT_VIDEO_2, timing(15, 0xF8)) \
  SAME(CMD_TV_INPUT_VIDEO_3, timing(15, 0xF9)) \
  SAME(CMD_TV_PICTURE, timing(15, 0x28)) \
  SAME(CMD_TV_PICTURE_MODE_MOVIE_1, timing(15, 0xDE)) \
  SAME(CMD_TV_PICTURE_MODE_MOVIE_2, timing(15, 0xDD)) \
  SAME(CMD_TV_PICTURE_MODE_USER_1, timing(15, 0xDC)) \
  SAME(CMD_TV_PICTURE_MODE_USER_2, timing(15, 0xDB)) \
  SAME(CMD_TV_PICTURE_MODE_USER_3, timing(15, 0xDA)) \
  SAME(CMD_TV_SURROUND, timing(15, 0x6E)) \
  SAME(CMD_TV_TV, timing(15, 0x1B)) \
  SAME(CMD_TV_V_CHIP, timing(15, 0x5B)) \
  /* Same text in both models, timing set T16. */ \
  SAME(CMD_TV_FAMILY_STORY, timing(16, 0xC6)) \
  SAME(CMD_TV_MORE, timing(16, 0xD2)) \
  SAME(CMD_TV_RECOMEND, timing(16, 0xD3)) \
  SAME(CMD_TV_SUPPORT, timing(16, 0x3F)) \
  SAME(CMD_TV_STATUS, timing(16, 0xD5)) \
  SAME(CMD_TV_SEARCH, timing(16, 0x73)) \
  /* Same text in both models, timing set T17. */ \
  SAME(CMD_TV_FORMAT_14_is_to_9, timing(17, 0xD7)) \
  SAME(CMD_TV_FORMAT_AUTO, timing(17, 0xE5)) \
  SAME(CMD_TV_INPUT_IEEE_1, timing(17, 0x8D)) \
  SAME(CMD_TV_INPUT_IEEE_2, timing(17, 0xE6)) \
  SAME(CMD_TV_INPUT_IEEE_3, timing(17, 0xE7)) \
  SAME(CMD_TV_INPUT_S_VIDEO_3, timing(17, 0xFB)) \
  /* Same text in both models, timing set T18. */ \
  SAME(CMD_TV_FORMAT_16_is_to_9, timing(18, 0xE4)) \
  SAME(CMD_TV_FORMAT_4_is_to3, timing(18, 0xE3)) \
  SAME(CMD_TV_INPUT_AV1, timing(18, 0x84)) \
  SAME(CMD_TV_INPUT_AV2, timing(18, 0xEB)) \
  SAME(CMD_TV_INPUT_COMPONENT_1, timing(18, 0x86)) \
  SAME(CMD_TV_INPUT_COMPONENT_2, timing(18, 0x88)) \
  SAME(CMD_TV_INPUT_HDMI_1, timing(18, 0xE9)) \
  SAME(CMD_TV_INPUT_HDMI_3, timing(18, 0xC2)) \
  SAME(CMD_TV_INPUT_HDMI_ANTENNA_TOGGLE, timing(18, 0x8B)) \
  SAME(CMD_TV_INPUT_PC_ANTENNA_TOGGLE, timing(18, 0x69)) \
  SAME(CMD_TV_INPUT_S_VIDEO_1, timing(18, 0x85)) \
  SAME(CMD_TV_INPUT_S_VIDEO_2, timing(18, 0xED)) \
  SAME(CMD_TV_INPUT_USB_WISELINK, timing(18, 0x8C)) \
  SAME(CMD_TV_PICTURE_MODE_DYNAMIC, timing(18, 0xBD)) \
  SAME(CMD_TV_PICTURE_MODE_MOVIE, timing(18, 0xDE)) \
  SAME(CMD_TV_PICTURE_MODE_STANDARD, timing(18, 0xDF)) \
  SAME(CMD_TV_POWER_OFF, timing(18, 0x98)) \
  /* Same text in both models, timing set T19. */ \
  SAME(CMD_TV_GAME, timing(19, 0x40)) \
  /* Same text in both models, timing set T20. */ \
  SAME(CMD_TV_INFO_LINK, timing(20, 0x93)) \
  SAME(CMD_TV_MEDIA_PLAY, timing(20, 0x8C)) \
  /* Same text in both models, timing set T21. */ \
  SAME(CMD_TV_INPUT_ANTENNA, timing(21, 0x1B)) \
  /* Same text in both models, timing set T22. */ \
  SAME(CMD_TV_INPUT_ANTENNA_1, timing(22, 0x1B)) \
  /* Same text in both models, timing set T23. */ \
  SAME(CMD_TV_INPUT_COMPONENT_3, timing(23, 0xC3)) \
  SAME(CMD_TV_INPUT_DVI_2, timing(23, 0xFF)) \
  /* Same text in both models, timing set T24. */ \
  SAME(CMD_TV_INPUT_SCROLL, timing(24, 0x01)) \
  /* Same text in both models, timing set T25. */ \
  SAME(CMD_TV_INPUT_VGA_1, timing(25, 0x69)) \
  SAME(CMD_TV_INPUT_VGA_2, timing(25, 0xD8)) \
  /* Same text in both models, timing set T26. */ \
  SAME(CMD_TV_R_SURF, timing(26, 0x3D)) \
  SAME(CMD_TV_TURBO_SOUND, timing(26, 0x64)) \
  /* Same text in both models, timing set T27. */ \
  SAME(CMD_TV_CAPTION, timing(27, 0x25)) \
  /* Same text in both models, irregular. */ \
  SAME(CMD_TV_CHANNEL_LIST, verbatim(kChannelList)) \
  SAME(CMD_TV_FAVORITE, verbatim(kFavorite)) \
  SAME(CMD_TV_AUDIO, verbatim(kAudio)) \
  SAME(CMD_TV_PLAY, varied(0x07, 0x47, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 1)) \
  SAME(CMD_TV_STOP, varied(0x07, 0x46, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 2)) \
  SAME(CMD_TV_ADD_DELETE, varied(0x07, 0x19, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 3)) \
  SAME(CMD_TV_ENERGY_SAVING, varied(0x07, 0x77, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 4)) \
  SAME(CMD_TV_INTERNET, varied(0x07, 0x93, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 5)) \
  SAME(CMD_TV_MENU_DIGITAL_TUNER, varied(0x07, 0x8E, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 6)) \
  SAME(CMD_TV_NEXT, varied(0x07, 0x4E, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 7)) \
  SAME(CMD_TV_TELETEXT, varied(0x07, 0x2C, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 8)) \
  SAME(CMD_TV_TELETEXT_CANCEL, varied(0x07, 0x2D, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 9)) \
  SAME(CMD_TV_TELETEXT_HOLD, varied(0x07, 0x58, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 10)) \
  SAME(CMD_TV_TELETEXT_INDEX, varied(0x07, 0x1A, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 11)) \
  SAME(CMD_TV_TELETEXT_MODE, varied(0x07, 0x01, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 12)) \
  SAME(CMD_TV_TELETEXT_NEXT_PAGE, varied(0x07, 0x12, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 13)) \
  SAME(CMD_TV_TELETEXT_PREVIOUS_PAGE, varied(0x07, 0x10, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 14)) \
  SAME(CMD_TV_TELETEXT_REVEAL, varied(0x07, 0x1F, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 15)) \
  SAME(CMD_TV_TELETEXT_SIZE, varied(0x07, 0x4B, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 16)) \
  SAME(CMD_TV_TELETEXT_STORE, varied(0x07, 0x6B, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 17)) \
  SAME(CMD_TV_TELETEXT_SUB_PAGE, varied(0x07, 0x6B, 0x006D, LetterCase::Upper, FrameLayout::Repeat, 18)) \
  SAME(CMD_TV_PROGRAM, varied(0x05, 0x6A, 0x006D, LetterCase::Lower, FrameLayout::Repeat, 19)) \
  SAME(CMD_TV_THEME, varied(0x05, 0x6A, 0x006D, LetterCase::Lower, FrameLayout::Repeat, 19)) \
  SAME(CMD_TV_INDEX, varied(0x05, 0x6A, 0x006D, LetterCase::Lower, FrameLayout::Repeat, 19)) \
  SAME(CMD_TV_LINE_IN, varied(0x07, 0x01, 0x006C, LetterCase::Lower, FrameLayout::OnceRepeat, 20)) \
  /* The entries differ between the models. */ \
  PAIR(CMD_TV_POWER_TOGGLE, verbatim(kPowerToggleModel1), timing(1, 0x02)) \
  PAIR(CMD_TV_CHANNEL_UP, verbatim(kChannelUpModel1), timing(2, 0x32)) \
  PAIR(CMD_TV_CHANNEL_DOWN, timing(3, 0x10), timing(2, 0x33)) \
  PAIR(CMD_TV_CURSOR_LEFT, timing(4, 0x65), timing(5, 0x65)) \
  PAIR(CMD_TV_CURSOR_RIGHT, timing(4, 0x62), timing(5, 0x62)) \
  PAIR(CMD_TV_CURSOR_ENTER, timing(4, 0x68), timing(6, 0x68)) \
  PAIR(CMD_TV_CURSOR_UP, timing(4, 0x60), timing(5, 0x60)) \
  PAIR(CMD_TV_CURSOR_DOWN, timing(4, 0x61), timing(5, 0x61)) \
  PAIR(CMD_NUM_0, timing(4, 0x11), timing(5, 0x11)) \
  PAIR(CMD_NUM_1, timing(4, 0x04), timing(5, 0x04)) \
  PAIR(CMD_NUM_2, timing(4, 0x05), timing(5, 0x05)) \
  PAIR(CMD_NUM_3, timing(4, 0x06), timing(5, 0x06)) \
  PAIR(CMD_NUM_4, timing(4, 0x08), timing(5, 0x08)) \
  PAIR(CMD_NUM_5, timing(4, 0x09), timing(5, 0x09)) \
  PAIR(CMD_NUM_6, timing(4, 0x0A), timing(5, 0x0A)) \
  PAIR(CMD_NUM_7, timing(4, 0x0C), timing(5, 0x0C)) \
  PAIR(CMD_NUM_8, timing(4, 0x0D), timing(5, 0x0D)) \
  PAIR(CMD_NUM_9, timing(4, 0x0E), timing(5, 0x0E)) \
  PAIR(CMD_TV_RED_A, timing(7, 0x6C), verbatim(kRedAModel2)) \
  PAIR(CMD_TV_GREEN_B, timing(7, 0x14), verbatim(kGreenBModel2)) \
  PAIR(CMD_TV_YELLOW_C, timing(7, 0x15), verbatim(kYellowCModel2)) \
  PAIR(CMD_TV_BLUE_D, timing(7, 0x16), verbatim(kBlueDModel2)) \
  PAIR(CMD_TV_MUTE, timing(4, 0x0F), timing(5, 0x0F)) \
  PAIR(CMD_TV_VOLUME_UP, timing(4, 0x07), timing(5, 0x07)) \
  PAIR(CMD_TV_VOLUME_DOWN, timing(4, 0x0B), timing(5, 0x0B)) \
  PAIR(CMD_TV_TOOLS, timing(4, 0x1A), timing(1, 0x4B)) \
  SINGLE(CMD_TV_MENU, timing(4, 0x61)) \
  SINGLE(CMD_TV_PHOTOS, timing(4, 0x1A)) \
  PAIR(CMD_TV_3D, timing(4, 0x9F), timing(9, 0x9F)) \
  PAIR(CMD_TV_GUIDE, timing(4, 0x4F), verbatim(kGuideModel2)) \
  PAIR(CMD_TV_INFO, timing(4, 0x1F), timing(2, 0x1F)) \
  PAIR(CMD_TV_RETURN, timing(4, 0x58), timing(2, 0x58)) \
  PAIR(CMD_TV_ACT, rc6(0x66, 0), rc6(0x66, 1)) \
  PAIR(CMD_TV_LANGUAGE, rc6(0x26, 0), rc6(0x26, 1)) \
  PAIR(CMD_TV_ORIGINAL, rc6(0xCD, 0), rc6(0xCD, 1)) \
  PAIR(CMD_TV_REMINDER, rc6(0x9F, 0), rc6(0x9F, 1)) \
  PAIR(CMD_TV_TV_RADIO, rc6(0xB0, 0), rc6(0xB0, 1))
// clang-format on
