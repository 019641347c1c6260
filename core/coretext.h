#pragma once

// The texts the playback core shows: the parts of the window title and its messages. The view
// gives them (PlayerView::Text), so the core holds no texts of its own.
enum class CoreText {
    TitleLower, // the title's prefix while stopped, paused or opened
    TitleUpper, // the title's prefix while playing or ended
    SuffixPlay,
    SuffixStop,
    SuffixPause,
    SuffixEnd,
    CannotReadSuffix,  // after the path in the file message
    CannotReadCaption, // the file message's caption
    WaitError,         // the capability query's failure, text and caption
    NoAudioOutput,
    NoAudioOutputCaption,
};
