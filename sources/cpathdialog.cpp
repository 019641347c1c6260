#include "cpathdialog.h"

#include "folderfield.h"
#include "folderpicker.h"
#include "texts.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

CPathDialog::CPathDialog(QWidget* parent)
    : CPropertyPage(Text(texts::kPathsPageCaption), 182, 173, parent) {
    const QString intro = Text(texts::kPathsIntro1) + QLatin1Char('\n') +
                          Text(texts::kPathsIntro2) + QLatin1Char('\n') + Text(texts::kPathsIntro3);
    auto* introLabel = new QLabel(intro);
    introLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    introLabel->setWordWrap(true);
    m_path1Edit = new QLineEdit;
    m_path2Edit = new QLineEdit;
    m_path3Edit = new QLineEdit;
    for (QLineEdit* edit : {m_path1Edit, m_path2Edit, m_path3Edit})
        edit->setReadOnly(true);
    // A folder is set with its browse button and emptied in its field.
    const std::pair<QLineEdit*, QByteArray*> folders[] = {
        {m_path1Edit, &m_initPath1}, {m_path2Edit, &m_initPath2}, {m_path3Edit, &m_initPath3}};
    for (const auto& [edit, folder] : folders) {
        MakeFolderFieldClearable(*edit, [this, folder = folder] {
            folder->clear();
            UpdateControls();
        });
    }
    auto* browse1 = new QPushButton(Text(texts::kBrowse));
    auto* browse2 = new QPushButton(Text(texts::kBrowse));
    auto* browse3 = new QPushButton(Text(texts::kBrowse));
    const LayoutRow table[] = {
        {introLabel, {-1, "introLabel", {7, 7, 168, 37}}},
        {new QLabel(Text(texts::kPathsLabel)), {-1, "pathsLabel", {8, 53, 116, 8}}},
        {m_path1Edit, {1011, "path1Edit", {7, 71, 114, 14}}},
        {browse1, {1012, "browse1Button", {121, 72, 21, 14}}},
        {m_path2Edit, {1014, "path2Edit", {7, 95, 114, 14}}},
        {browse2, {1018, "browse2Button", {121, 95, 21, 14}}},
        {m_path3Edit, {1016, "path3Edit", {7, 120, 114, 14}}},
        {browse3, {1019, "browse3Button", {121, 120, 21, 14}}},
    };
    PlaceControls(table);

    connect(browse1, &QPushButton::clicked, this, &CPathDialog::OnBrowsePath1);
    connect(browse2, &QPushButton::clicked, this, &CPathDialog::OnBrowsePath2);
    connect(browse3, &QPushButton::clicked, this, &CPathDialog::OnBrowsePath3);
}

CPathDialog::~CPathDialog() = default;

void CPathDialog::UpdateControls() {
    m_path2Edit->setText(QFile::decodeName(m_initPath2));
    m_path1Edit->setText(QFile::decodeName(m_initPath1));
    m_path3Edit->setText(QFile::decodeName(m_initPath3));
}

void CPathDialog::OnBrowsePath1() {
    BrowseForFolder(m_initPath1);
    UpdateControls();
}

void CPathDialog::OnBrowsePath2() {
    BrowseForFolder(m_initPath2);
    UpdateControls();
}

void CPathDialog::OnBrowsePath3() {
    BrowseForFolder(m_initPath3);
    UpdateControls();
}

void CPathDialog::BrowseForFolder(QByteArray& destination) {
    // The path is taken whole, whatever its length.
    if (const auto folder = PickFolder(this, Text(texts::kBrowseStartupTitle)))
        destination = *folder;
}
