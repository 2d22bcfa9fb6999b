// Saving into a full disk, made with a file-size limit (it binds even root): every save
// fails with a reason and leaves the old file as it was, with no temporary left behind.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "store/inifile.h"
#include "store/resume.h"
#include "store/statefile.h"
#include "player/mpvplayer.h"
#include "playlist/playlistfile.h"
#include "testsupport.h"
#include "tools/screenshot.h"
#include "tools/thumbsheet.h"

TEST(FullDisk, ConfigAndPlaylistSavesFailAndKeepTheOldFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString config = tmp.filePath(QStringLiteral("config.ini"));
    const QString playlist = tmp.filePath(QStringLiteral("list.cvl"));
    const QByteArray oldConfig = "[Settings]\r\nVolume=40\r\n";
    const QByteArray oldPlaylist = "**CVP Playlist**\r\nold\r\n";
    ASSERT_TRUE(WriteBytes(config, oldConfig));
    ASSERT_TRUE(WriteBytes(playlist, oldPlaylist));

    // Larger than the limit, so the write fails part way, but smaller than the file's
    // write buffer (16 KiB), so the failure comes only with the last flush.
    TIniFile ini = TIniFile::FromBytes(oldConfig).value();
    for (int i = 0; i < 400; ++i)
        ini.WriteString(QStringLiteral("Recent"), QStringLiteral("Item%1").arg(i), QStringLiteral("/v/clip-%1.mkv").arg(i));
    QStringList items;
    for (int i = 0; i < 400; ++i)
        items << QStringLiteral("/v/item-%1.mkv").arg(i);

    const QString statePath = tmp.filePath(QStringLiteral("state.json"));
    TPlayerState oldState;
    oldState.Recent = {QStringLiteral("/v/old.mkv")};
    ASSERT_TRUE(SaveStateFile(oldState, statePath));
    const QByteArray oldStateBytes = ReadAll(statePath);
    TPlayerState state;
    for (int i = 0; i < 100; ++i)
        RememberPosition(state.Resume, QStringLiteral("/v/film-%1.mkv").arg(i), 60000 + i, 1000 + i);

    QString configError;
    QString stateError;
    bool configSaved = true;
    bool stateSaved = true;
    TPlaylistWriteResult playlistResult;
    {
        const TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        configSaved = SaveIniFile(ini, config, &configError);
        playlistResult = WritePlaylistFile(playlist, items);
        stateSaved = SaveStateFile(state, statePath, &stateError);
    }
    EXPECT_FALSE(configSaved);
    EXPECT_FALSE(configError.isEmpty());
    EXPECT_EQ(ReadAll(config), oldConfig);
    EXPECT_FALSE(playlistResult.Saved);
    EXPECT_TRUE(playlistResult.Message.contains(playlist)) << playlistResult.Message.toStdString();
    EXPECT_EQ(ReadAll(playlist), oldPlaylist);
    EXPECT_FALSE(stateSaved);
    EXPECT_FALSE(stateError.isEmpty());
    EXPECT_EQ(ReadAll(statePath), oldStateBytes);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"config.ini", "list.cvl", "state.json"}));

    // With room again the same saves succeed.
    EXPECT_TRUE(SaveIniFile(ini, config, &configError)) << configError.toStdString();
    const TPlaylistWriteResult again = WritePlaylistFile(playlist, items);
    EXPECT_TRUE(again.Saved && again.Message.isEmpty()) << again.Message.toStdString();
    EXPECT_TRUE(SaveStateFile(state, statePath, &stateError)) << stateError.toStdString();
    EXPECT_EQ(LoadStateFile(statePath).State, state);
}

// A file system with no room for one more file: the temporary cannot be made. That
// is no reason to write config.ini in place, where a failing write would splice the
// new beginning onto the old end; the save fails and the old file stays whole.
TEST(FullDisk, NoRoomForATemporaryFileKeepsTheOldFileWhole)
{
    if (geteuid() != 0) {
        // A user may mount a small file system in a user namespace of their own, where
        // they are root: the test runs again in one.
        const QStringList wrapper{QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                  QStringLiteral("--mount")};
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral("true")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            SKIP_UNLESS_FULL_RUN() << "cannot make a user namespace here: " << probe.errorString().toStdString() << ' '
                                   << probe.readAll().toStdString();
        ExpectThisTestPassesIn(wrapper, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                               QProcess::systemEnvironment());
        return;
    }
    // The mount is seen by this thread only, and goes with it.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        SKIP_UNLESS_FULL_RUN() << "cannot make a mount namespace here: " << strerror(errno);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray folder = QFile::encodeName(tmp.path());
    // Two inodes: the root folder and config.ini.
    ASSERT_EQ(mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m,nr_inodes=2"), 0) << strerror(errno);
    const std::unique_ptr<const char, void (*)(const char *)> unmount(folder.constData(),
                                                                      [](const char *at) { umount2(at, MNT_DETACH); });
    const QString config = tmp.filePath(QStringLiteral("config.ini"));
    const QByteArray old = "[Audio]\r\nVolume=40\r\n[Window]\r\nWidth=800\r\n";
    ASSERT_TRUE(WriteBytes(config, old));

    TIniFile ini = TIniFile::FromBytes(old).value();
    ini.WriteString(QStringLiteral("Audio"), QStringLiteral("Volume"), QStringLiteral("55"));
    QString error;
    EXPECT_FALSE(SaveIniFile(ini, config, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("space"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(ReadAll(config), old);
}

TEST(FullDisk, SheetAndScreenshotFailAndKeepTheOldFile)
{
    const QString clip = Fixture(QStringLiteral("clip.mkv"));
    if (clip.isEmpty())
        SKIP_UNLESS_FULL_RUN() << "fixtures missing: run scripts/make-fixtures";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString sheetPath = tmp.filePath(QStringLiteral("sheet.png"));
    const QString shotPath = tmp.filePath(QStringLiteral("shot.png"));
    const QString newShotPath = tmp.filePath(QStringLiteral("new.png"));
    const QByteArray oldBytes = "an older picture";
    ASSERT_TRUE(WriteBytes(sheetPath, oldBytes));
    ASSERT_TRUE(WriteBytes(shotPath, oldBytes));

    // Noise, so that its PNG is past the limit but within the file's write buffer.
    QImage sheet(48, 48, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, noise.generate() | 0xFF000000u);

    TMPVPlayer mpv(nullptr, QString());
    mpv.AddOption(QStringLiteral("vo=null"));
    mpv.AddOption(QStringLiteral("ao=null"));
    mpv.AutoStartPlayback = false;
    bool loaded = false;
    mpv.OnFileLoaded = [&](QObject *) { loaded = true; };
    mpv.OpenMedia(clip);
    ASSERT_TRUE(WaitFor([&] { return loaded; }, 10000));
    ASSERT_TRUE(WaitFor([&] { return mpv.GetVideoWidth() > 0; }, 10000));
    const auto libmpv = [&mpv](const QString &target) {
        mpv.ScreenshotToFile(target, 1);
        return int(mpv.LastError());
    };
    const auto result = [](const TScreenshotWrite &write) { return write.Result; };

    QString sheetError;
    int shotResult = 0;
    int newShotResult = 0;
    {
        const TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        sheetError = WriteSheet(sheet, sheetPath);
        shotResult = result(WriteScreenshotSafely(shotPath, libmpv));
        newShotResult = result(WriteScreenshotSafely(newShotPath, libmpv));
    }
    EXPECT_FALSE(sheetError.isEmpty());
    EXPECT_EQ(ReadAll(sheetPath), oldBytes);
    EXPECT_LT(shotResult, 0);
    EXPECT_EQ(ReadAll(shotPath), oldBytes);
    EXPECT_LT(newShotResult, 0);
    // Nothing cut off or temporary stays behind.
    const QDir::Filters all = QDir::Files | QDir::Hidden;
    EXPECT_EQ(QDir(tmp.path()).entryList(all), (QStringList{"sheet.png", "shot.png"}));

    // With room again both replace the old file with a whole picture.
    EXPECT_EQ(WriteSheet(sheet, sheetPath), QString());
    EXPECT_GE(result(WriteScreenshotSafely(shotPath, libmpv)), 0);
    EXPECT_EQ(QImage(sheetPath).size(), sheet.size());
    EXPECT_GT(QImage(shotPath).width(), 0);
    EXPECT_EQ(QDir(tmp.path()).entryList(all), (QStringList{"sheet.png", "shot.png"}));
}
