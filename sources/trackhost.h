#pragma once

class PlayerCore;
class PlayerView;
class QWidget;

// What the track sources see of the bar and may ask of it; the bar implements it.
class TrackHost {
public:
    virtual ~TrackHost() = default;

    // The bar's playback: the track list and its append (AddTrack, then RebuildTrackCombo), the
    // play of the shown track, the transport's state.
    virtual PlayerCore& Player() = 0;
    // The bar's controls: the combo box's selection, the buttons' states.
    virtual PlayerView& View() = 0;
    // The parent of the add-files dialog and the properties sheet.
    virtual QWidget& Window() = 0;
    // 1 when tracks appended by a drop or at start-up play at once ("play after drop").
    virtual int PlayAfterDrop() const = 0;
    // 1 when drops and startup folders take the folders' subfolders too ("Subfolder mode").
    virtual int SubfolderMode() const = 0;
};
