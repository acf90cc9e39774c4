// Saves what the X display shows (or one window of it) as a PNG: the README's pictures are
// taken from the demo with it, under Xvfb.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: krv-screenshot FILE.png [WINDOW-ID]\n";
        return 2;
    }
    const WId window = args.size() > 2 ? static_cast<WId>(args.at(2).toULongLong()) : 0;
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull() || !picture.save(args.at(1), "PNG")) {
        QTextStream(stderr) << "krv-screenshot: cannot save " << args.at(1) << "\n";
        return 1;
    }
    return 0;
}
