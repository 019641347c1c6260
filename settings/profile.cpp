#include "profile.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

#include "profilefile.h"
#include "settingkeys.h"

Q_LOGGING_CATEGORY(lcSettings, "player.app.settings")

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// A value's text. QString::fromUtf8 drops a byte-order mark at the start, which in a value is
// part of it (only the file's first line can begin with one that is not); the decoder keeps it.
QString FromUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A line break would end the line early. A NUL is part of no text the player stores (no path
// holds one), and other readers of the file stop at it.
bool HasLineBreakOrNul(const QByteArray& bytes) {
    return bytes.contains('\n') || bytes.contains('\r') || bytes.contains('\0');
}

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A name the reader would find again: one line, not blank at either end; a key holds no "=" and
// does not look like a comment or a section; a section name holds no "]".
bool IsStorableName(const QString& name, bool isSection) {
    if (name.isEmpty() || HasLineBreakOrNul(name.toUtf8()) || IsBlank(name.front()) ||
        IsBlank(name.back()))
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

    // The executable's name, also before the application object exists (main reads the settings
    // before it makes one): from the link to the running executable, where Qt takes it from on
    // Linux too.
    QString name = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
                       .completeBaseName();
    if (name.isEmpty() && QCoreApplication::instance() != nullptr)
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = SettingKeys::kExecutableName;
    return QDir::cleanPath(configHome) + QLatin1Char('/') + name + SettingKeys::kProfileExtension;
}

std::string& Profile::Text() {
    if (m_text)
        return *m_text;
    m_text.emplace();
    QString reason;
    if (ProfileFile::Read(m_filePath, *m_text, reason) == ProfileFile::ReadResult::Failed)
        qCWarning(lcSettings) << "cannot read the profile" << m_filePath << ":" << reason
                              << "- using the defaults";
    return *m_text;
}

QString Profile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) {
    const std::optional<std::string> value = ReadProfileValue(Text(), Utf8(section), Utf8(key));
    return value ? FromUtf8(*value) : defaultValue;
}

QByteArray Profile::ReadBytes(const QString& section, const QString& key,
                              const QByteArray& defaultValue) {
    const std::optional<std::string> value = ReadProfileValue(Text(), Utf8(section), Utf8(key));
    return value ? QByteArray::fromStdString(*value) : defaultValue;
}

int Profile::ReadInt(const QString& section, const QString& key, int defaultValue) {
    const std::optional<std::string> value = ReadProfileValue(Text(), Utf8(section), Utf8(key));
    if (!value || value->empty())
        return defaultValue;
    return ParseInt(*value);
}

bool Profile::WriteString(const QString& section, const QString& key, const QString& value) {
    return WriteBytes(section, key, value.toUtf8());
}

bool Profile::WriteBytes(const QString& section, const QString& key, const QByteArray& value) {
    if (!IsStorableName(section, true) || !IsStorableName(key, false) || HasLineBreakOrNul(value)) {
        qCWarning(lcSettings) << "cannot store" << section << "/" << key
                              << "in the profile: a line break or NUL, or a malformed name";
        return false;
    }
    ProfileWrite write{Utf8(section), Utf8(key), value.toStdString()};
    std::string& text = Text();
    text = ApplyProfileWrites(text, {write});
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
    m_text = std::move(updated);
    return true;
}
