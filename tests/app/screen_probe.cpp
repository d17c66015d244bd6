// SPDX-License-Identifier: GPL-3.0-or-later
// screen_probe X Y W H R G B [OUT.png]: counts the pixels of the colour
// (R, G, B) in the rectangle of the X display's screen and prints the number
// (saving the rectangle as OUT.png when asked). The end-to-end test looks at
// the installed program's window through it, from outside the program.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 8 && argc != 9) {
        std::fprintf(stderr, "usage: screen_probe X Y W H R G B [OUT.png]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    int v[7];
    for (int i = 0; i < 7; ++i) v[i] = std::atoi(argv[i + 1]);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    const QImage shot = screen->grabWindow(0, v[0], v[1], v[2], v[3]).toImage();
    if (argc == 9) shot.save(QString::fromLocal8Bit(argv[8]));
    const QRgb wanted = qRgb(v[4], v[5], v[6]);
    long count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xffffff) == (wanted & 0xffffff)) ++count;
    std::printf("%ld\n", count);
    return 0;
}
