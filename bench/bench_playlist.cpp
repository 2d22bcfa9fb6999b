// Playlist at scale: adding a folder of N files and loading an N-line playlist file,
// each into a model shown by a table view, against a reference run in the same
// invocation (plain folder listing; plain read and split of the file). Sorting the N
// rows by name and by length and filtering them as the find box does, shown by the
// grid's view, each with the budget a user would notice (half a second). Also the heap
// growth per item at N/4, N/2 and N items, which should stay flat (linear memory).
//
//   bench_playlist [N]      (N defaults to 100000)
//
// Prints figures only; it never fails on speed.
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/benchsupport.h"
#include "platform/platform.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistfilter.h"
#include "playlist/playlistfolder.h"
#include "playlist/playlistmodel.h"
#include "playlist/playlistorder.h"

namespace {

// Heap bytes in use (glibc); falls back to the resident set under a sanitizer's allocator.
qint64 HeapBytes()
{
    const struct mallinfo2 mi = mallinfo2();
    if (mi.uordblks > 0)
        return qint64(mi.uordblks) + qint64(mi.hblkhd);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.size() > 1 ? f[1].toLongLong() * 4096 : 0;
}

// A table view configured like the playlist grid.
std::unique_ptr<QTableView> ShowGrid(TPlaylistModel &model)
{
    auto view = std::make_unique<QTableView>();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setModel(&model);
    view->resize(300, 400);
    view->show();
    QApplication::processEvents();
    return view;
}

void SelectRow(QTableView &view, int row)
{
    if (row >= 0) {
        view.selectRow(row);
        view.scrollTo(view.model()->index(row, TPlaylistModel::ColItem));
    }
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    if (n <= 0) {
        std::fprintf(stderr, "usage: bench_playlist [item count]\n");
        return 2;
    }

    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("media"));
    QDir().mkpath(folder);
    // Created in random order, so the listing order is not already name order.
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    const double createMs = TimeMs([&] {
        for (int i : order) {
            QFile f(folder + QStringLiteral("/Episode %1 - Some Title.mkv").arg(i, 6, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
        }
    });
    std::printf("items: %d (folder made in %.0f ms)\n\n", n, createMs);

    // --- folder ------------------------------------------------------------------------
    QStringList listed;
    const double listRefMs = TimeMs([&] {
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext())
            listed << it.next();
    });
    listed.clear();

    TPlaylistModel folderModel;
    int updates = 0;
    const auto count = [&updates] { ++updates; };
    QObject::connect(&folderModel, &QAbstractItemModel::rowsInserted, count);
    QObject::connect(&folderModel, &QAbstractItemModel::modelReset, count);
    auto view = ShowGrid(folderModel);
    folderModel.Add(QStringLiteral("/already/playing.mkv")); // as when a clip plays
    updates = 0;
    const double folderMs = TimeMs([&] {
        const int row = folderModel.Add(ExpandPlaylistTexts({folder}));
        SelectRow(*view, row);
    });
    std::printf("add folder        %8.1f ms  (reference: plain listing %.1f ms, ratio %.1f)  view updates: %d\n",
                folderMs, listRefMs, folderMs / listRefMs, updates);

    // --- playlist file -------------------------------------------------------------------
    const QString file = tmp.filePath(QStringLiteral("list.cvl"));
    const double saveMs = TimeMs([&] { WritePlaylistFile(file, folderModel.Items()); });

    int refLines = 0;
    const double readRefMs = TimeMs([&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        refLines = int(QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")).size());
    });

    TPlaylistModel loadModel;
    auto loadView = ShowGrid(loadModel);
    loadModel.Add(QStringList{"/old/one.mkv", "/old/two.mkv"});
    updates = 0;
    QObject::connect(&loadModel, &QAbstractItemModel::rowsInserted, count);
    QObject::connect(&loadModel, &QAbstractItemModel::modelReset, count);
    const double loadMs = TimeMs([&] {
        const TPlaylistReadResult r = ReadPlaylistFile(file);
        loadModel.Clear();
        const int row = loadModel.Add(ExpandPlaylistTexts(r.Items));
        SelectRow(*loadView, row);
    });
    std::printf("load playlist     %8.1f ms  (reference: plain read and split %.1f ms, ratio %.1f)  "
                "view updates: %d (clear + add)\n",
                loadMs, readRefMs, loadMs / readRefMs, updates);
    std::printf("save playlist     %8.1f ms  (%d items, %lld bytes)\n", saveMs, refLines - 2,
                static_cast<long long>(QFileInfo(file).size()));
    if (loadModel.Items() != folderModel.Items())
        std::printf("MISMATCH: the loaded playlist differs from the saved one\n");

    // --- sort and find ---------------------------------------------------------------------
    {
        QStringList mixed = folderModel.Items();
        std::shuffle(mixed.begin(), mixed.end(), *QRandomGenerator::global());
        TPlaylistModel list;
        list.Add(mixed);
        for (int i = 0; i < mixed.size(); i += 2) // half the lengths known, as after some playing
            list.SetLength(mixed[i], qint64(QRandomGenerator::global()->bounded(7200000)));
        TPlaylistFilter rows(&list, nullptr);
        auto grid = std::make_unique<QTableView>();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->setModel(&rows);
        grid->resize(300, 400);
        grid->show();
        SelectRow(*grid, int(mixed.size()) / 2);
        const int rowCount = int(mixed.size());
        const auto report = [rowCount](const char *what, double ms) {
            std::printf("%-17s %8.1f ms  (%d rows; budget 500 ms: %s)\n", what, ms, rowCount, ms < 500 ? "within" : "OVER");
        };
        report("sort by name", TimeMs([&] {
                   list.ApplyOrder(SortOrder(list.Items()));
                   QApplication::processEvents();
               }));
        report("sort by length", TimeMs([&] {
                   list.ApplyOrder(SortOrder(list.Items(), list.Lengths()));
                   QApplication::processEvents();
               }));
        report("find (one match)", TimeMs([&] {
                   rows.SetFindText(QStringLiteral("episode 004217"));
                   QApplication::processEvents();
               }));
        report("find (every row)", TimeMs([&] {
                   rows.SetFindText(QStringLiteral("some title"));
                   QApplication::processEvents();
               }));
        report("find cleared", TimeMs([&] {
                   rows.SetFindText(QString());
                   QApplication::processEvents();
               }));
        if (rows.rowCount() != rowCount)
            std::printf("MISMATCH: %d of %d rows shown after the find box was cleared\n", rows.rowCount(), rowCount);
    }

    // --- memory ------------------------------------------------------------------------
    const QStringList items = folderModel.Items();
    view.reset();
    loadView.reset();
    std::printf("\nheap per item (model and index, texts of %lld characters):\n",
                static_cast<long long>(items.isEmpty() ? 0 : items.last().size()));
    for (const int size : {n / 4, n / 2, n}) {
        const qint64 before = HeapBytes();
        TPlaylistModel m;
        {
            QStringList copy; // fresh texts, owned by the model once the copy is gone
            copy.reserve(size);
            for (int i = 0; i < size; ++i)
                copy << QString(items[i].constData(), items[i].size());
            m.Add(copy);
        }
        const qint64 grown = HeapBytes() - before;
        std::printf("  %7d items: %7.1f MiB, %6.1f bytes/item\n", size, double(grown) / (1 << 20),
                    double(grown) / size);
    }
    return 0;
}
