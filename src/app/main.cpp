#include <QApplication>

// Lumarind reads no command line: start-up builds its state from the settings store.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumarind");
    return 0;
}
