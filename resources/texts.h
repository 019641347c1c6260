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

// Message boxes.
inline constexpr char kCannotReadSuffix[] = "が読み込めません";
inline constexpr char kCannotReadCaption[] = "ファイルが読み込めません";
inline constexpr char kWaitError[] = "wait de error";
inline constexpr char kProbeAccepted[] = "MP3を再生する能力が与えられていません";
inline constexpr char kSocketFailed[] = "Windows ｿｹｯﾄの初期化に失敗しました。";

// Bar tooltips, in registration order.
inline constexpr char kTipPlayShown[] = "左に表示されている曲を再生します";
inline constexpr char kTipAdd[] = "MP3ファイルを加えます。";
inline constexpr char kTipExit[] = "Broviscaを終了します。";
inline constexpr char kTipTracks[] = "曲を選びます。";
inline constexpr char kTipPlay[] = "再生";
inline constexpr char kTipStop[] = "停止";
inline constexpr char kTipPause[] = "一時停止";
inline constexpr char kTipMove[] = "右クリックすると最小化";

// Bar font: this family first, then Japanese fallbacks available on Linux desktops.
inline constexpr char kBarFontFamily[] = "ＭＳ Ｐゴシック";

// About box.
inline constexpr char kAboutCaption[] = "ﾊﾞｰｼﾞｮﾝ情報 lumbra";
inline constexpr char kAboutVersion[] = "lumbra Version 1.0";

// Play mode radio buttons.
inline constexpr char kModePlayOnce[] = "一回だけしか演奏しない。";
inline constexpr char kModeRepeatOne[] = "一つのMIDIファイルを演奏しまくる";
inline constexpr char kModeInOrder[] = "順番どおり演奏";
inline constexpr char kModeRandom[] = "適当に演奏する（ランダムモード）";

} // namespace texts
