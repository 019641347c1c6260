#pragma once

// The player's own texts, UTF-8. Japanese texts are kept exactly as the user sees them.
namespace texts {

// Window titles: prefix + track name + suffix.
inline constexpr char kTitleLower[] = "Lum-Bra♪-";
inline constexpr char kTitleUpper[] = "LUM-BRA♪-";
inline constexpr char kSuffixPlay[] = "-PLAY";
inline constexpr char kSuffixStop[] = "-STOP";
inline constexpr char kSuffixPause[] = "-PAUSE";
inline constexpr char kSuffixEnd[] = "-end";
inline constexpr char kStartupTitle[] = "Lumbra β";

// The program's name, as desktops show it beside its icon (the tray item's title).
inline constexpr char kProgramName[] = "Lumbra";

// Message boxes; the application name, the executable's, is their default caption.
inline constexpr char kAppName[] = "lumbra";
inline constexpr char kCannotReadSuffix[] = "が読み込めません";
inline constexpr char kCannotReadCaption[] = "ファイルが読み込めません";
inline constexpr char kWaitError[] = "wait de error";
inline constexpr char kProbeAccepted[] = "MP3を再生する能力が与えられていません";

// Bar tooltips, in registration order.
inline constexpr char kTipPlayShown[] = "左に表示されている曲を再生します";
inline constexpr char kTipAdd[] = "MP3ファイルを加えます。";
inline constexpr char kTipExit[] = "Lumbraを終了します。";
inline constexpr char kTipTracks[] = "曲を選びます。";
inline constexpr char kTipPlay[] = "再生";
inline constexpr char kTipStop[] = "停止";
inline constexpr char kTipPause[] = "一時停止";
inline constexpr char kTipMove[] = "右クリックすると最小化";
// What a screen reader says the drag handle does.
inline constexpr char kMoveDescription[] = "ドラッグするとバーを移動します。";
// What a screen reader calls the list of tracks.
inline constexpr char kAccessibleTracks[] = "曲";

// Bar font: this family first, then Japanese fallbacks available on Linux desktops.
inline constexpr char kBarFontFamily[] = "ＭＳ Ｐゴシック";

// Popup menus of the bar and the tray icon.
inline constexpr char kMenuAddFilesBar[] = "ファイルをくわえる";
inline constexpr char kMenuAddFilesTray[] = "ファイルを加える";
inline constexpr char kMenuProperties[] = "プロパティ";
inline constexpr char kMenuNext[] = "次の曲";
inline constexpr char kMenuPrev[] = "前の曲";
inline constexpr char kMenuNextIs[] = "次の曲は";
inline constexpr char kMenuPrevIs[] = "前の曲は";
inline constexpr char kMenuNextUnknown[] = "次の曲は謎";
inline constexpr char kMenuPlay[] = "再生";
inline constexpr char kMenuStop[] = "停止";
inline constexpr char kMenuPause[] = "一時停止";
inline constexpr char kMenuExit[] = "Lumbraの終了";
inline constexpr char kMenuShowBar[] = "バーを表示";

// About box.
inline constexpr char kAboutCaption[] = "ﾊﾞｰｼﾞｮﾝ情報 lumbra";
inline constexpr char kAboutVersion[] = "lumbra Version 1.0";
inline constexpr char kAboutNotice[] = "Copyright (C) Lumbra の開発者たち";
inline constexpr char kOk[] = "OK";

// The add-files dialog.
inline constexpr char kAddFilesFilter[] = "MP3 Files (*.mp3)";
inline constexpr char kAddFilesPlaylistFilter[] = "Playlists (*.m3u *.m3u8 *.pls)";

// The properties sheet; the browse button is on both the settings and the startup-folders page.
inline constexpr char kSheetCaption[] = "設定";
inline constexpr char kBrowse[] = "参照";

// The settings page: options and play mode radio buttons.
inline constexpr char kSettingsPageCaption[] = "ﾀﾞｲｱﾛｸﾞ";
inline constexpr char kTopMost[] = "LUM-BRAを一番上にする";
inline constexpr char kPlayAfterDrop[] = "ドラッグアンドドロップ直後に再生する";
inline constexpr char kSubfolderMode[] = "サブフォルダも読み込む";
inline constexpr char kBrowseFolderTitle[] = "どのフォルダを選びますか？";
inline constexpr char kPlayModeGroup[] = "プレイモード";
inline constexpr char kModePlayOnce[] = "一回だけしか演奏しない。";
inline constexpr char kModeRepeatOne[] = "一つのMP3ファイルを演奏しまくる";
inline constexpr char kModeInOrder[] = "順番どおり演奏";
inline constexpr char kModeRandom[] = "適当に演奏する（ランダムモード）";

// The startup-folders page.
inline constexpr char kPathsPageCaption[] = "起動時読み込み";
inline constexpr char kBrowseStartupTitle[] = "起動時読み込みフォルダ";
inline constexpr char kPathsIntro1[] = "起動時に読み込むフォルダを設定します。";
inline constexpr char kPathsIntro2[] = "起動時に設定フォルダを読み込みます";
inline constexpr char kPathsIntro3[] = "おすすめはデスクトップなんかをやっておくと楽しいです。";
inline constexpr char kPathsLabel[] = "起動時読み込みフォルダ";

// The version page.
inline constexpr char kVersionPageCaption[] = "バージョン情報";
inline constexpr char kVersionName[] = "LUM-BRA     version β";
inline constexpr char kVersionNote1[] = "βバージョンです";
inline constexpr char kVersionNote2[] = "最新版はアナウンスするかもってコレが";
inline constexpr char kVersionNote3[] = "最終バージョンかも（汁）";
inline constexpr char kVersionContact1[] = "また、バグレポートご意見ご要望は";
inline constexpr char kVersionContact2[] = "bugs@lumbra.invalid にお願いします。";
inline constexpr char kVersionRights[] = "このソフトウェアの権利は Lumbra の開発者たちにあります。";
inline constexpr char kVersionDisclaimer[] =
    "本プログラムを使用した結果、生じた如何なる損害も保証しません。";

// The tray icon's tooltip.
inline constexpr char kTrayTip[] = "Lum-Bra♪";

// The context-menu item of a folder field that empties it.
inline constexpr char kClearFolder[] = "消去";

// The message of an open that failed because no audio output could be opened, under its caption.
inline constexpr char kNoAudioOutput[] =
    "オーディオ出力を開けません。\nサウンドサーバーが動いているか確かめてください。";
inline constexpr char kNoAudioOutputCaption[] = "オーディオ出力を開けません";

} // namespace texts
