/*
 * Turns a CoreText value into its wording from texts.h through one constexpr switch, so code that
 * holds only the enum value needs no names of the text constants.
 */
#pragma once

#include "coretext.h"
#include "texts.h"

namespace texts {

// The playback core's texts by what they are.
constexpr const char* Of(CoreText which) {
    switch (which) {
    case CoreText::TitleLower:
        return kTitleLower;
    case CoreText::TitleUpper:
        return kTitleUpper;
    case CoreText::SuffixPlay:
        return kSuffixPlay;
    case CoreText::SuffixStop:
        return kSuffixStop;
    case CoreText::SuffixPause:
        return kSuffixPause;
    case CoreText::SuffixEnd:
        return kSuffixEnd;
    case CoreText::CannotReadSuffix:
        return kCannotReadSuffix;
    case CoreText::CannotReadCaption:
        return kCannotReadCaption;
    case CoreText::WaitError:
        return kWaitError;
    case CoreText::NoAudioOutput:
        return kNoAudioOutput;
    case CoreText::NoAudioOutputCaption:
        return kNoAudioOutputCaption;
    }
    // A value that matches no case gives an empty string, so the caller never gets a null pointer.
    return "";
}

} // namespace texts
