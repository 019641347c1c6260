// The profile's reader and writer on any file: the input is the file's bytes followed by a few
// writes. What the profile reads from the file must be what SimpleIni, the reader stored files
// were read with before, reads from it. After the save, a fresh profile over the file must read
// every written key as written (without the blanks at its ends) and every other key as it read
// before; the profile that saved must agree with the file.
#include "fuzzcheck.h"
#include "profile.h"
#include "profiletext.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

// The reader profiles were read with before, as an independent judge of what stored files hold.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <unistd.h>

namespace {

// The names the player uses, in other spellings too, and a few that files written by hand hold.
const char* const kSections[] = {"Lumbra Section", "Brovisca Section", "lumbra section", "Other",
                                 ""};
const char* const kKeys[] = {"Init Path 1", "Path", "Play mode", "winposX", "PLAY MODE", "k", ""};

QString g_path;

// Names compare without regard to ASCII case.
std::string Folded(const QString& name) {
    std::string text = name.toStdString();
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

QString Trimmed(const QString& value) {
    qsizetype first = 0;
    qsizetype last = value.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(value[first]))
        ++first;
    while (last > first && blank(value[last - 1]))
        --last;
    return value.mid(first, last - first);
}

using Name = std::pair<std::string, std::string>; // folded section and key

QString Pick(FuzzedDataProvider& input, const char* const* names, std::size_t count) {
    // Mostly a known name, sometimes any text.
    const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, count);
    if (index < count)
        return QString::fromUtf8(names[index]);
    return QString::fromStdString(input.ConsumeRandomLengthString(24));
}

std::optional<QString> ReadOrNothing(Profile& profile, const QString& section, const QString& key) {
    // The default is a text no value can hold, so that a missing key shows.
    const QString missing = QStringLiteral("\n(missing)\n");
    QString value = profile.ReadString(section, key, missing);
    if (value == missing)
        return std::nullopt;
    return value;
}

// Where the two readers are known to part: SimpleIni stops at a NUL byte, and lets a "[" without
// its "]" on the same line run on over the line ends, where the profile takes the line as no
// entry and keeps the lines below it in their section.
bool IndependentReaderAgreesOn(std::string_view file) {
    if (file.find('\0') != std::string_view::npos)
        return false;
    if (file.starts_with("\xEF\xBB\xBF"))
        file.remove_prefix(3);
    std::size_t start = 0;
    while (start <= file.size()) {
        std::size_t end = file.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = file.size();
        const std::string_view line = file.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '[' &&
            line.find(']', first) == std::string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

// What the profile reads from the bytes is what SimpleIni reads: the first value of the key.
void CheckAgainstIndependentReader(const std::string& file) {
    if (!IndependentReaderAgreesOn(file))
        return;
    CSimpleIniA ini(true, true, false); // UTF-8, keys given twice kept, one line per value
    Check(ini.LoadData(file) >= 0, "the independent reader reads the file");
    for (const char* section : kSections) {
        // Lines before the first section are SimpleIni's section ""; the profile names no such
        // section and stores nothing there.
        if (*section == '\0')
            continue;
        for (const char* key : kKeys) {
            std::optional<std::string> independent;
            CSimpleIniA::TNamesDepend values;
            if (ini.GetAllValues(section, key, values) && !values.empty()) {
                values.sort(CSimpleIniA::Entry::LoadOrder());
                independent = values.front().pItem;
            }
            Check(ReadProfileValue(file, section, key) == independent,
                  "the profile reads what the independent reader reads");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The refused writes are logged; here they are expected.
    QLoggingCategory::setFilterRules(QStringLiteral("player.app.settings.warning=false"));
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
    g_path = base + QStringLiteral("/lumbra-profile-fuzz-%1.ini").arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string file = input.ConsumeRandomLengthString(size);
    CheckAgainstIndependentReader(file);
    {
        QFile out(g_path);
        Check(out.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be made");
        Check(out.write(file.data(), static_cast<qint64>(file.size())) ==
                  static_cast<qint64>(file.size()),
              "the input file takes the bytes");
    }

    struct Write {
        QString section;
        QString key;
        QString value;
        bool asInt;
        int number;
    };
    std::vector<Write> writes;
    const int count = input.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < count; ++i) {
        Write write;
        write.section = Pick(input, kSections, std::size(kSections));
        write.key = Pick(input, kKeys, std::size(kKeys));
        write.asInt = input.ConsumeBool();
        write.number = input.ConsumeIntegral<int>();
        write.value = write.asInt ? QString::number(write.number)
                                  : QString::fromStdString(input.ConsumeRandomLengthString(40));
        writes.push_back(std::move(write));
    }

    // Every name a write uses and every known one, read before and after.
    std::vector<std::pair<QString, QString>> names;
    for (const char* section : kSections) {
        for (const char* key : kKeys)
            names.emplace_back(QString::fromUtf8(section), QString::fromUtf8(key));
    }
    for (const Write& write : writes)
        names.emplace_back(write.section, write.key);

    std::map<Name, std::optional<QString>> expected;
    {
        Profile before(g_path);
        for (const auto& [section, key] : names)
            expected.emplace(Name{Folded(section), Folded(key)},
                             ReadOrNothing(before, section, key));
    }

    Profile profile(g_path);
    for (const Write& write : writes) {
        const bool stored = write.asInt
                                ? profile.WriteInt(write.section, write.key, write.number)
                                : profile.WriteString(write.section, write.key, write.value);
        if (stored) {
            expected[Name{Folded(write.section), Folded(write.key)}] = Trimmed(write.value);
            Check(profile.ReadString(write.section, write.key, QString()) == Trimmed(write.value),
                  "a write is read back before the save");
            if (write.asInt)
                Check(profile.ReadInt(write.section, write.key, 0) == write.number,
                      "an integer is read back as written");
        }
    }
    Check(profile.Save(), "the save succeeds");

    Profile after(g_path);
    for (const auto& [section, key] : names) {
        const std::optional<QString> value = ReadOrNothing(after, section, key);
        Check(value == expected[Name{Folded(section), Folded(key)}],
              "the file reads back the writes and, elsewhere, what it held");
        Check(value == ReadOrNothing(profile, section, key),
              "the profile that saved agrees with the file");
    }
    return 0;
}
