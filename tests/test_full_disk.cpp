// Saving into a full disk, made with a file-size limit (it binds even root): every save
// fails with a reason and leaves the old file as it was, with no temporary left behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "app/inifile.h"
#include "playlist/playlistfile.h"
#include "testsupport.h"

namespace {

// Lowers the file-size limit for its lifetime; writes past it fail with EFBIG instead
// of the signal ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        FOk = getrlimit(RLIMIT_FSIZE, &FSaved) == 0;
        FHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        FOk = FOk && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;
    bool Ok() const { return FOk; }

private:
    rlimit FSaved{};
    void (*FHandler)(int) = SIG_DFL;
    bool FOk = false;
};

} // namespace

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

    QString configError;
    bool configSaved = true;
    TPlaylistWriteResult playlistResult;
    {
        const TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        configSaved = SaveIniFile(ini, config, &configError);
        playlistResult = WritePlaylistFile(playlist, items);
    }
    EXPECT_FALSE(configSaved);
    EXPECT_FALSE(configError.isEmpty());
    EXPECT_EQ(ReadAll(config), oldConfig);
    EXPECT_FALSE(playlistResult.Saved);
    EXPECT_TRUE(playlistResult.Message.contains(playlist)) << playlistResult.Message.toStdString();
    EXPECT_EQ(ReadAll(playlist), oldPlaylist);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), (QStringList{"config.ini", "list.cvl"}));

    // With room again the same saves succeed.
    EXPECT_TRUE(SaveIniFile(ini, config, &configError)) << configError.toStdString();
    const TPlaylistWriteResult again = WritePlaylistFile(playlist, items);
    EXPECT_TRUE(again.Saved && again.Message.isEmpty()) << again.Message.toStdString();
}
