// The floor a Qt Widgets player starts from: a bare window with one combo box, shown at once.
// bench/run_startup.sh times it to its mapped window beside the player.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(new QComboBox(&window));
    window.show();
    return app.exec();
}
