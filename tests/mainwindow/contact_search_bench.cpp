// Times the contact page's search over a book of 500 Chinese names: how long
// the list takes to filter after each key typed, how long the 500 rows take
// to build and the longest the window is held up meanwhile (the search texts
// follow while it is idle). Run in an installation folder
// (bench/contact_search).
#include "edit_ui.h"
#include "kvui.h"
#include "list_ui.h"
#include "ui_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kContacts = 500;
constexpr int kRounds = 20;

// "name:phone:cornet:id" records with names made of common characters.
QString bookOf500()
{
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂");
    QStringList records;
    for (int i = 0; i < kContacts; ++i) {
        const QString name = QString(surnames[i % surnames.size()]) +
                             given[(i / surnames.size()) % given.size()] + given[i % given.size()];
        const QString phone = QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
        records.append(QStringLiteral("%1:%2:%3:%4").arg(name, phone, phone.right(4)).arg(i + 1));
    }
    return records.join(QLatin1Char(','));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    setupUiApplication();
    mainWindow = new KVUI;
    if (!mainWindow->Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 300, 550)) {
        std::fprintf(stderr, "run me in an installation folder\n");
        return 1;
    }
    mainWindow->ShowWindow();
    auto* list = mainWindow->paintManager().FindControl<CListUI>(QStringLiteral("Maillist"));
    QElapsedTimer clock;
    QElapsedTimer all;
    clock.start();
    all.start();
    mainWindow->fetchContacts(bookOf500());
    double longestTurnMs = clock.nsecsElapsed() / 1e6;
    while (list->GetCount() < kContacts) {
        clock.restart();
        QApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, clock.nsecsElapsed() / 1e6);
    }
    const double buildMs = all.nsecsElapsed() / 1e6;
    // The search texts are made while the window is idle; the user types later.
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();

    auto* search = mainWindow->paintManager().FindControl<CEditUI>(QStringLiteral("searchContact"));
    const QStringList typed = {QStringLiteral("w"),    QStringLiteral("wa"), QStringLiteral("wan"),
                               QStringLiteral("wang"), QStringLiteral("zw"), QStringLiteral("139"),
                               QStringLiteral("王"),   QStringLiteral("")};
    QList<double> perKey;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& text : typed) {
            clock.restart();
            search->setText(text);
            QApplication::processEvents();
            perKey.append(clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf("500 contacts: rows built in %.1f ms, longest turn of the event loop %.1f ms; "
                "filter per key: median %.2f ms, max %.2f ms (anchor: one frame, 16.7 ms)\n",
                buildMs, longestTurnMs, median(perKey),
                *std::max_element(perKey.cbegin(), perKey.cend()));
    return 0;
}
