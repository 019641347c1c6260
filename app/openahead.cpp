/*
 * Decides from the settings alone: resume mode 1 is enough, otherwise drop-play mode 1 needs a
 * startup path too.
 */
#include "openahead.h"

#include "profile.h"
#include "settingkeys.h"

#include <QByteArray>

namespace openahead {

bool StartupOpensATrackFirst(Profile& profile) {
    using namespace SettingKeys;
    if (profile.ReadInt(kMainSection, kResumeMode, kDefaultResumeMode) == 1)
        return true;
    if (profile.ReadInt(kMainSection, kDragAndDropPlayMode, kDefaultDragAndDropPlayMode) != 1)
        return false;
    // One non-empty path is enough; whether it exists is not checked.
    for (const QLatin1StringView key : {kInitPath1, kInitPath2, kInitPath3}) {
        if (!profile.ReadBytes(kMainSection, key, QByteArray()).isEmpty())
            return true;
    }
    return false;
}

} // namespace openahead
