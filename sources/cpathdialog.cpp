#include "cpathdialog.h"

#include "folderpicker.h"
#include "texts.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

CPathDialog::CPathDialog(QWidget* parent)
    : CPropertyPage(145, Text(texts::kPathsPageCaption), 182, 173, parent) {
    const QString intro = Text(texts::kPathsIntro1) + QLatin1Char('\n') +
                          Text(texts::kPathsIntro2) + QLatin1Char('\n') + Text(texts::kPathsIntro3);
    auto* introLabel = Place(new QLabel(intro), -1, "introLabel", QRect(7, 7, 168, 37));
    introLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    introLabel->setWordWrap(true);
    Place(new QLabel(Text(texts::kPathsLabel)), -1, "pathsLabel", QRect(8, 53, 116, 8));
    m_path1Edit = Place(new QLineEdit, 1011, "path1Edit", QRect(7, 71, 114, 14));
    auto* browse1 =
        Place(new QPushButton(Text(texts::kBrowse)), 1012, "browse1Button", QRect(121, 72, 21, 14));
    m_path2Edit = Place(new QLineEdit, 1014, "path2Edit", QRect(7, 95, 114, 14));
    auto* browse2 =
        Place(new QPushButton(Text(texts::kBrowse)), 1018, "browse2Button", QRect(121, 95, 21, 14));
    m_path3Edit = Place(new QLineEdit, 1016, "path3Edit", QRect(7, 120, 114, 14));
    auto* browse3 = Place(new QPushButton(Text(texts::kBrowse)), 1019, "browse3Button",
                          QRect(121, 120, 21, 14));
    for (QLineEdit* edit : {m_path1Edit, m_path2Edit, m_path3Edit})
        edit->setReadOnly(true);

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
