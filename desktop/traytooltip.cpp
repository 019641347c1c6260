#include "traytooltip.h"

#include "texts.h"
#include "trayicon.h"

#include <QByteArray>

namespace traytooltip {

namespace {

QString StateText(TrackState state) {
    switch (state) {
    case TrackState::Playing:
        return QString::fromUtf8(texts::kTrayStatePlaying);
    case TrackState::Paused:
        return QString::fromUtf8(texts::kTrayStatePaused);
    case TrackState::Stopped:
        break;
    }
    return QString::fromUtf8(texts::kTrayStateStopped);
}

} // namespace

QString TrackName(const QString& artist, const QString& title, const QString& shownName) {
    const QString titleLine = title.simplified();
    if (titleLine.isEmpty())
        return shownName.simplified();
    const QString artistLine = artist.simplified();
    if (artistLine.isEmpty())
        return titleLine;
    return artistLine + QString::fromUtf8(texts::kTrackArtistTitle) + titleLine;
}

QString ToolTip(const std::optional<OpenTrack>& open) {
    // The first line is the icon's own tooltip, under its own bound of 63 bytes.
    QString tip = trayicon::ToolTipText(texts::kTrayTip);
    if (!open)
        return tip;
    // The name gets the same bound, so that a long tag does not make a tooltip as wide as the
    // screen; the state after it is never cut.
    const QByteArray name = TrackName(open->artist, open->title, open->shownName).toUtf8();
    QString line = trayicon::ToolTipText(name);
    if (line.size() < QString::fromUtf8(name).size())
        line += QChar(0x2026);
    return tip + QLatin1Char('\n') + line + StateText(open->state);
}

} // namespace traytooltip
