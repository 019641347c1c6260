#include "profile.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

// Values are UTF-8 bytes kept as they are (no code conversion). The reader is used header-only:
// the template's code is compiled here, for the one instantiation the profile needs.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "profilefile.h"
#include "settingkeys.h"

Q_LOGGING_CATEGORY(lcSettings, "player.app.settings")

// The parsed file as the reader sees it. Multi-key mode keeps every line of a key that the file
// holds twice, so that the first one can be read, as the platform's profile reads it.
struct Profile::Document {
    CSimpleIniA ini{true, true, false}; // UTF-8, multi-key, no multi-line values

    void Load(std::string bytes) {
        ini.Reset();
        // The reader stops at a NUL byte; a mark that matches no name keeps it reading on, so
        // that it sees the same lines as the writer.
        std::replace(bytes.begin(), bytes.end(), '\0', '\x01');
        if (ini.LoadData(bytes) < 0)
            ini.Reset();
    }

    std::optional<std::string> Value(const std::string& section, const std::string& key) const {
        CSimpleIniA::TNamesDepend values;
        if (!ini.GetAllValues(section.c_str(), key.c_str(), values) || values.empty())
            return std::nullopt;
        values.sort(CSimpleIniA::Entry::LoadOrder());
        return std::string(values.front().pItem);
    }
};

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool HasLineBreak(const QByteArray& bytes) {
    return bytes.contains('\n') || bytes.contains('\r');
}

// The value the reader takes from a line: without the blanks (space, tab) at either end.
std::string AsRead(std::string_view value) {
    const size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(value.substr(first, value.find_last_not_of(" \t") - first + 1));
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A name the reader would find again: one line, not blank at either end; a key holds no "=" and
// does not look like a comment or a section; a section name holds no "]".
bool IsStorableName(const QString& name, bool isSection) {
    if (name.isEmpty() || HasLineBreak(name) || IsBlank(name.front()) || IsBlank(name.back()))
        return false;
    if (isSection)
        return !name.contains(QLatin1Char(']'));
    return !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('[')) &&
           !name.startsWith(QLatin1Char(';')) && !name.startsWith(QLatin1Char('#'));
}

// Optional sign, then decimal digits up to the first other character; saturates at the int range.
int ParseInt(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        magnitude = std::min(kLimit, magnitude * 10 + (c - '0'));
    }
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

} // namespace

Profile::Profile(QString filePath) : m_filePath(std::move(filePath)) {}

Profile::~Profile() = default;

QString Profile::DefaultPath() {
    // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
    QString configHome = qEnvironmentVariable(SettingKeys::kConfigHomeVariable);
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QLatin1Char('/') + SettingKeys::kDefaultConfigHome;

    QString name;
    if (QCoreApplication::instance() != nullptr)
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = SettingKeys::kExecutableName;
    return QDir::cleanPath(configHome) + QLatin1Char('/') + name + SettingKeys::kProfileExtension;
}

Profile::Document& Profile::Loaded() {
    if (m_document)
        return *m_document;
    m_document = std::make_unique<Document>();
    std::string bytes;
    QString reason;
    if (ProfileFile::Read(m_filePath, bytes, reason) == ProfileFile::ReadResult::Failed)
        qCWarning(lcSettings) << "cannot read the profile" << m_filePath << ":" << reason
                              << "- using the defaults";
    m_document->Load(std::move(bytes));
    return *m_document;
}

QString Profile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) {
    const std::optional<std::string> value = Loaded().Value(Utf8(section), Utf8(key));
    return value ? QString::fromStdString(*value) : defaultValue;
}

QByteArray Profile::ReadBytes(const QString& section, const QString& key,
                              const QByteArray& defaultValue) {
    const std::optional<std::string> value = Loaded().Value(Utf8(section), Utf8(key));
    return value ? QByteArray::fromStdString(*value) : defaultValue;
}

int Profile::ReadInt(const QString& section, const QString& key, int defaultValue) {
    const std::optional<std::string> value = Loaded().Value(Utf8(section), Utf8(key));
    if (!value || value->empty())
        return defaultValue;
    return ParseInt(*value);
}

bool Profile::WriteString(const QString& section, const QString& key, const QString& value) {
    return WriteBytes(section, key, value.toUtf8());
}

bool Profile::WriteBytes(const QString& section, const QString& key, const QByteArray& value) {
    if (!IsStorableName(section, true) || !IsStorableName(key, false) || HasLineBreak(value)) {
        qCWarning(lcSettings) << "cannot store" << section << "/" << key
                              << "in the profile: a line break or a malformed name";
        return false;
    }
    ProfileWrite write{Utf8(section), Utf8(key), value.toStdString()};
    Loaded().ini.SetValue(write.section.c_str(), write.key.c_str(), AsRead(write.value).c_str(),
                          nullptr, true);
    m_pendingWrites.push_back(std::move(write));
    return true;
}

bool Profile::WriteInt(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool Profile::Save() {
    if (m_pendingWrites.empty())
        return true;

    std::string bytes;
    QString reason;
    // A file that exists but cannot be read is not overwritten: its other lines would be lost.
    if (ProfileFile::Read(m_filePath, bytes, reason) == ProfileFile::ReadResult::Failed) {
        qCWarning(lcSettings) << "settings not saved: cannot read" << m_filePath << ":" << reason;
        return false;
    }
    std::string updated = ApplyProfileWrites(bytes, m_pendingWrites);
    if (!ProfileFile::Replace(m_filePath, updated, reason)) {
        qCWarning(lcSettings) << "settings not saved: cannot write" << m_filePath << ":" << reason;
        return false;
    }
    m_pendingWrites.clear();
    if (!m_document)
        m_document = std::make_unique<Document>();
    m_document->Load(std::move(updated));
    return true;
}
