/*
 * Builds a property page of three read-only folder fields, each with its browse button, from one
 * table of slots. The page's m_initPaths holds the folders as raw bytes; browsing or clearing
 * changes one entry, then UpdateControls redraws all three fields from it. The fields are never
 * read back, so a name that does not decode cleanly keeps its bytes.
 */
#include "cpathdialog.h"

#include "folderfield.h"
#include "folderpicker.h"
#include "texts.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Where each folder's field and browse button sit, and their ids.
struct FolderSlot {
    int editId;
    const char* editName;
    int editTop;
    int browseId;
    const char* browseName;
    int browseTop;
};

// The index is the slot number shared with m_initPaths and m_pathEdits, so order and count must
// agree: slot 1 is path2Edit at 95 and shows m_initPaths[1].
constexpr std::array<FolderSlot, 3> kSlots{{
    {1011, "path1Edit", 71, 1012, "browse1Button", 72},
    {1014, "path2Edit", 95, 1018, "browse2Button", 95},
    {1016, "path3Edit", 120, 1019, "browse3Button", 120},
}};

} // namespace

CPathDialog::CPathDialog(QWidget* parent)
    : CPropertyPage(Text(texts::kPathsPageCaption), 182, 173, parent) {
    const QString intro = Text(texts::kPathsIntro1) + QLatin1Char('\n') +
                          Text(texts::kPathsIntro2) + QLatin1Char('\n') + Text(texts::kPathsIntro3);
    auto* introLabel = new QLabel(intro);
    introLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    introLabel->setWordWrap(true);
    std::vector<LayoutRow> table{
        {introLabel, {-1, "introLabel", {7, 7, 168, 37}}},
        {new QLabel(Text(texts::kPathsLabel)), {-1, "pathsLabel", {8, 53, 116, 8}}},
    };
    // The handlers capture slot by value because they run long after the loop variable is gone.
    for (std::size_t slot = 0; slot < kSlots.size(); ++slot) {
        const FolderSlot& place = kSlots[slot];
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        // A folder is set with its browse button and emptied in its field.
        MakeFolderFieldClearable(*edit, [this, slot] {
            m_initPaths[slot].clear();
            UpdateControls();
        });
        m_pathEdits[slot] = edit;
        auto* browse = new QPushButton(Text(texts::kBrowse));
        connect(browse, &QPushButton::clicked, this, [this, slot] { OnBrowsePath(slot); });
        // The button starts where the field ends: 7 + 114 = 121.
        table.push_back({edit, {place.editId, place.editName, {7, place.editTop, 114, 14}}});
        table.push_back(
            {browse, {place.browseId, place.browseName, {121, place.browseTop, 21, 14}}});
    }
    PlaceControls(table);
}

CPathDialog::~CPathDialog() = default;

void CPathDialog::UpdateControls() {
    for (std::size_t slot = 0; slot < m_pathEdits.size(); ++slot)
        m_pathEdits[slot]->setText(QFile::decodeName(m_initPaths[slot]));
}

void CPathDialog::OnBrowsePath(std::size_t slot) {
    // The path is taken whole, whatever its length.
    if (const auto folder = PickFolder(this, Text(texts::kBrowseStartupTitle), m_initPaths[slot]))
        m_initPaths[slot] = *folder;
    // Runs after a cancelled pick too, which merely rewrites the same text.
    UpdateControls();
}
