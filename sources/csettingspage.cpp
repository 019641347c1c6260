/*
 * Builds the settings page and keeps the page's own values in step with its controls. The values
 * have to be in the members before OnInitDialog runs, since that is where they set the buttons and
 * boxes; from then on each click handler writes its control's new state to one member. The folder
 * goes the other way: browsing or clearing changes m_lastFolder first, and UpdateControls then
 * shows it.
 */
#include "csettingspage.h"

#include "folderfield.h"
#include "folderpicker.h"
#include "playmode.h"
#include "radiogroupkeys.h"
#include "texts.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// The second size has to cover the lowest row of the table: the subfolder box ends at 174 + 10 =
// 184, within 189. A row added below it needs a taller page.
CSettingsPage::CSettingsPage(QWidget* parent)
    : CPropertyPage(Text(texts::kSettingsPageCaption), 155, 189, parent) {
    m_topMostButton = new QPushButton(Text(texts::kTopMost));
    m_topMostButton->setCheckable(true); // a check box drawn as a toggle button
    // As a check box, it leaves Return to the sheet's OK.
    m_topMostButton->setAutoDefault(false);
    m_playAfterDropBox = new QCheckBox(Text(texts::kPlayAfterDrop));
    m_folderEdit = new QLineEdit;
    // Typed text would be lost, as no handler reads this field back into m_lastFolder.
    m_folderEdit->setReadOnly(true);
    // The folder is set with the browse button and emptied in its field.
    MakeFolderFieldClearable(*m_folderEdit, [this] {
        // Cleared before the refresh, because UpdateControls takes the text from this member.
        m_lastFolder.clear();
        UpdateControls();
    });
    m_browseButton = new QPushButton(Text(texts::kBrowse));
    m_repeatOneRadio = new QRadioButton(Text(texts::kModeRepeatOne));
    m_inOrderRadio = new QRadioButton(Text(texts::kModeInOrder));
    m_onceRadio = new QRadioButton(Text(texts::kModePlayOnce));
    m_randomRadio = new QRadioButton(Text(texts::kModeRandom));
    m_subfolderModeBox = new QCheckBox(Text(texts::kSubfolderMode));
    // The radio buttons are the page's own children, not the group box's: they sit over the
    // group box and are exclusive among themselves.
    const LayoutRow table[] = {
        {m_topMostButton, {1005, "topMostButton", {7, 13, 110, 15}}},
        {m_playAfterDropBox, {1006, "playAfterDropBox", {7, 41, 141, 10}}},
        {m_folderEdit, {1011, "folderEdit", {7, 61, 110, 14}}},
        {m_browseButton, {1012, "browseButton", {118, 61, 22, 14}}},
        {new QGroupBox(Text(texts::kPlayModeGroup)), {-1, "playModeGroup", {7, 82, 142, 86}}},
        {m_repeatOneRadio, {1007, "repeatOneRadio", {23, 102, 113, 10}}},
        {m_inOrderRadio, {1008, "inOrderRadio", {23, 116, 61, 10}}},
        {m_onceRadio, {1009, "onceRadio", {23, 130, 90, 10}}},
        {m_randomRadio, {1010, "randomRadio", {23, 144, 111, 10}}},
        // Below the play modes; the page grew by its row.
        {m_subfolderModeBox, {1020, "subfolderModeBox", {7, 174, 141, 10}}},
    };
    PlaceControls(table);
    // The buttons are listed from top to bottom as they stand on the page, at 102, 116, 130 and
    // 144.
    new RadioGroupKeys({m_repeatOneRadio, m_inOrderRadio, m_onceRadio, m_randomRadio});

    // The handlers hang on clicked, which setChecked does not emit, so filling the controls in
    // OnInitDialog never writes back to the members.
    connect(m_topMostButton, &QPushButton::clicked, this, &CSettingsPage::OnTopMostClicked);
    connect(m_playAfterDropBox, &QCheckBox::clicked, this, &CSettingsPage::OnPlayAfterDropClicked);
    connect(m_subfolderModeBox, &QCheckBox::clicked, this, &CSettingsPage::OnSubfolderModeClicked);
    connect(m_repeatOneRadio, &QRadioButton::clicked, this, &CSettingsPage::OnModeRepeatOne);
    connect(m_inOrderRadio, &QRadioButton::clicked, this, &CSettingsPage::OnModeInOrder);
    connect(m_onceRadio, &QRadioButton::clicked, this, &CSettingsPage::OnModeOnce);
    connect(m_randomRadio, &QRadioButton::clicked, this, &CSettingsPage::OnModeRandom);
    connect(m_browseButton, &QPushButton::clicked, this, &CSettingsPage::OnBrowseFolder);
}

CSettingsPage::~CSettingsPage() = default;

// Refreshes the folder text only; the buttons and boxes are set once, in OnInitDialog. The decoded
// text is for display, and m_lastFolder keeps the original bytes.
void CSettingsPage::UpdateControls() {
    m_folderEdit->setText(QFile::decodeName(m_lastFolder));
}

void CSettingsPage::OnInitDialog() {
    UpdateControls();
    // Only 1 counts as on. A stored 2 shows as off and stays 2 in the member until the user
    // clicks, which makes it 1.
    m_topMostButton->setChecked(m_alwaysOnTop == 1);
    // Exactly one radio button by the play mode; a value outside the four checks none.
    switch (m_playMode) {
    case PlayOnce:
        m_onceRadio->setChecked(true);
        break;
    case RepeatOne:
        m_repeatOneRadio->setChecked(true);
        break;
    case InOrder:
        m_inOrderRadio->setChecked(true);
        break;
    case Random:
        m_randomRadio->setChecked(true);
        break;
    // The unknown value stays in m_playMode until the user picks a mode.
    default:
        break;
    }
    m_playAfterDropBox->setChecked(m_playAfterDrop == 1);
    m_subfolderModeBox->setChecked(m_subfolderMode == 1);
}

void CSettingsPage::OnTopMostClicked() {
    // The button has already toggled when clicked arrives, so isChecked gives the new state.
    m_alwaysOnTop = m_topMostButton->isChecked() ? 1 : 0;
}

void CSettingsPage::OnPlayAfterDropClicked() {
    m_playAfterDrop = m_playAfterDropBox->isChecked() ? 1 : 0;
}

void CSettingsPage::OnSubfolderModeClicked() {
    m_subfolderMode = m_subfolderModeBox->isChecked() ? 1 : 0;
}

// The mode handlers need not look at the button: clicking an exclusive radio button leaves it
// checked, and a second click on it just stores the same mode again.
void CSettingsPage::OnModeRepeatOne() {
    m_playMode = RepeatOne;
}
void CSettingsPage::OnModeInOrder() {
    m_playMode = InOrder;
}
void CSettingsPage::OnModeOnce() {
    m_playMode = PlayOnce;
}
void CSettingsPage::OnModeRandom() {
    m_playMode = Random;
}

void CSettingsPage::OnBrowseFolder() {
    // A pick that returns no folder skips both steps, so the member and the field keep what they
    // had.
    if (const auto folder = PickFolder(this, Text(texts::kBrowseFolderTitle), m_lastFolder)) {
        m_lastFolder = *folder;
        UpdateControls();
    }
}
