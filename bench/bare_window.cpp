// The floor the player's memory and start-up are measured against: a bare Qt Widgets window
// with one combo box, shown and left to the event loop, with nothing of the player's.
#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("tone60.mp3"));
    layout->addWidget(combo);
    window.show();
    return app.exec();
}
