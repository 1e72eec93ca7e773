#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendry"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quendry"));
    window.show();
    return app.exec();
}
