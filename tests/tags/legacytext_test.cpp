// Single-byte tag text: Shift-JIS where it holds Japanese, Latin-1 otherwise.
#include "legacytext.h"

#include <gtest/gtest.h>

namespace {

// Bytes are built from literals with no length given, so a case cannot hold a zero byte: the array
// would end there.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    const char* expected; // UTF-8
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct;
// otherwise a failure dumps the raw bytes of the case.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeSingleByte : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSingleByte, ChoosesShiftJisOnlyForJapanese) {
    EXPECT_EQ(tags::DecodeSingleByteText(GetParam().bytes), QString::fromUtf8(GetParam().expected));
}

// A valid pair is not enough to choose Shift-JIS. E9 6C in "Amélie" forms a kanji and D6 in
// "MÖTLEY" is a halfwidth kana, yet both stay Latin-1, as do pairs that give only fullwidth
// letters. In Latin-1 each byte becomes the code point of the same value, so 82 60 is expected as
// U+0082 and a backtick.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeSingleByte,
    testing::Values(
        DecodeCase{"empty", QByteArray(), ""},
        DecodeCase{"ascii", QByteArray("Plain title 1"), "Plain title 1"},
        DecodeCase{"hiragana", QByteArray("\x82\xb3\x82\xad\x82\xe7"), "さくら"},
        DecodeCase{"katakana", QByteArray("\x83\x4a\x83\x5e\x83\x4a\x83\x69"), "カタカナ"},
        DecodeCase{"kanji", QByteArray("\x93\x8c\x8b\x9e"), "東京"},
        DecodeCase{"ascii_and_kanji", QByteArray("ABC \x93\xfa\x96\x7b"), "ABC 日本"},
        DecodeCase{"ideographic_space", QByteArray("\x81\x40"), "\u3000"},
        DecodeCase{"latin1_lead_without_trail", QByteArray("Caf\xe9"), "Café"},
        DecodeCase{"latin1_pair_of_a_rare_kanji", QByteArray("Am\xe9lie"), "Amélie"},
        DecodeCase{"latin1_as_halfwidth_kana", QByteArray("M\xd6TLEY"), "MÖTLEY"},
        DecodeCase{"lead_at_the_end", QByteArray("ab\x82"), "ab\u0082"},
        DecodeCase{"unassigned_pair", QByteArray("\x85\x40"), "\u0085@"},
        DecodeCase{"fullwidth_latin_only", QByteArray("\x82\x60\x82\x61"), "\u0082`\u0082a"}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

struct RedecodeCase {
    const char* name;
    QString text;
    const char* expected;
};

void PrintTo(const RedecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class RedecodeLatin1 : public testing::TestWithParam<RedecodeCase> {};

TEST_P(RedecodeLatin1, DecodesAgainOnlyTextOfSingleBytes) {
    EXPECT_EQ(tags::RedecodeLatin1Text(GetParam().text), QString::fromUtf8(GetParam().expected));
}

// The first text holds U+0082, U+00B3 and so on, all below U+0100, so it can be turned back into
// bytes and decoded again. Kana lie above that range, so the mixed text has to come back whole,
// its é included.
INSTANTIATE_TEST_SUITE_P(
    Texts, RedecodeLatin1,
    testing::Values(RedecodeCase{"shift_jis_read_as_latin1",
                                 QString::fromLatin1("\x82\xb3\x82\xad\x82\xe7"), "さくら"},
                    RedecodeCase{"latin1", QString::fromUtf8("Ärzte"), "Ärzte"},
                    RedecodeCase{"already_japanese", QString::fromUtf8("さくら \u00e9"),
                                 "さくら \u00e9"},
                    RedecodeCase{"ascii", QStringLiteral("Title"), "Title"}),
    [](const testing::TestParamInfo<RedecodeCase>& param) {
        return std::string(param.param.name);
    });

} // namespace
