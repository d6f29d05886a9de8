// The benchmark skin's window built in plain Qt code: the yardstick for the
// window layer's start-up time and memory. Built a second time with a web
// view on a hidden page (KV_WITH_WEB_VIEW) to show what linking the web engine
// into a program costs.
// plain_window_demo [--exit-when-shown]
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#ifdef KV_WITH_WEB_VIEW
#include <QWebEngineView>
#endif

#include "exit_when_shown.h"

namespace {

// Each builder returns a widget with no parent; it is owned once main adds it to a layout.
QWidget* captionBar()
{
    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background-color: #3d5535;"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 4, 4);
    auto* title = new QLabel(QStringLiteral("Kelvox网络电话1.8"));
    title->setStyleSheet(QStringLiteral("color: #ffffff;"));
    layout->addWidget(title);
    layout->addWidget(new QPushButton(QStringLiteral("－")));
    layout->addWidget(new QPushButton(QStringLiteral("×")));
    return bar;
}

QWidget* tabHeads()
{
    auto* heads = new QWidget;
    auto* layout = new QHBoxLayout(heads);
    // Four exclusive radio buttons act as the tab heads; they are not connected to the pages.
    for (const char* text : {"拨号", "通讯录", "通话记录", "优惠"})
        layout->addWidget(new QRadioButton(QString::fromUtf8(text)));
    return heads;
}

QWidget* dialPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("13800000001正式用户")));
    auto* balance = new QLabel(QStringLiteral("余额：12.5"));
    balance->setStyleSheet(QStringLiteral("color: #339999;"));
    layout->addWidget(balance);
    layout->addWidget(new QLineEdit);
    auto* pad = new QWidget;
    auto* grid = new QGridLayout(pad);
    // Key i goes to row i / 3 and column i % 3; for example "0" at index 10 lands in row 3, column
    // 1.
    const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    for (int i = 0; i < 12; ++i) {
        auto* key = new QPushButton(QString::fromLatin1(keys[i]));
        key->setMinimumHeight(40);
        grid->addWidget(key, i / 3, i % 3);
    }
    layout->addWidget(pad);
    auto* calls = new QWidget;
    auto* callLayout = new QHBoxLayout(calls);
    callLayout->addWidget(new QPushButton(QStringLiteral("拨打")));
    callLayout->addWidget(new QPushButton(QStringLiteral("挂断")));
    layout->addWidget(calls);
    layout->addWidget(new QLabel(QStringLiteral("通话中")));
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Chinese needs the same explicit faces here as in the window layer.
    QFont font = QApplication::font();
    // Families are tried in order, so the second face is used only when the first is not
    // installed.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    QApplication::setFont(font);
    QWidget window;
    // Frameless, so the built caption bar is the only title bar shown.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Kelvox网络电话"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionBar());
    layout->addWidget(tabHeads());
    auto* tabs = new QStackedWidget;
    tabs->addWidget(dialPage());
    // Extra pages exist but are not shown; the stacked widget shows only its first page, so a web
    // view added here is built but never painted.
    tabs->addWidget(new QScrollArea);
#ifdef KV_WITH_WEB_VIEW
    tabs->addWidget(new QWebEngineView);
#endif
    layout->addWidget(tabs);
    window.resize(300, 550);
    // The filter exists only with the flag; otherwise the window stays open until it is closed,
    // and delete on nullptr does nothing.
    ExitWhenShown* exitWhenShown = nullptr;
    if (app.arguments().contains(QStringLiteral("--exit-when-shown")))
        exitWhenShown = new ExitWhenShown(&window);
    window.show();
    // With the filter installed, exec returns 0 after the first paint of any widget in this
    // window.
    const int code = QApplication::exec();
    delete exitWhenShown;
    return code;
}
