// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop's media controls are told: metadata of real tunes, the subsong's length, the
// volume both ways, the playback status.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QStringList>
#include <QUrl>

#include "support/TestPaths.h"
#include "windows/MprisTrack.h"

namespace nebrik {
namespace {

// Gives the tune's full path as bytes, the type of the track's fileName.
QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

TEST(MprisTrack, NoTrackBeforeAnyLoad) {
    const QVariantMap map = MprisMetadata(MprisTrack{});
    // The track id is the only entry: with nothing loaded there is no title, artist or address to
    // tell.
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

TEST(MprisTrack, MetadataOfALoadedSubsong) {
    MprisTrack track;
    // The serial becomes the last part of the track id, so 7 gives /org/nebrik/track/7.
    track.serial = 7;
    track.loaded = true;
    track.fileName = fixture("shortsilent.sap");
    track.subsong = 0;
    // As the header gives them, in quotation marks.
    track.song.Author = QStringLiteral("\"Nebrik team\"");
    track.song.Title = QStringLiteral("\"Two Seconds\"");
    track.lengthMs = 2000;  // its TIME line, as the controller's song state gives it
    const QVariantMap map = MprisMetadata(track);
    EXPECT_EQ(map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/nebrik/track/7"));
    EXPECT_EQ(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Two Seconds"));
    // The artist is a list even for a single author, and the pair of quotation marks around the
    // name is gone.
    EXPECT_EQ(map.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("Nebrik team")});
    // Compared after turning the address back into a path, so the check holds wherever the tunes
    // lie.
    EXPECT_EQ(QUrl(map.value(QStringLiteral("xesam:url")).toString()).toLocalFile(),
              QString::fromUtf8(track.fileName));
    // MPRIS counts lengths in microseconds: 2000 ms times 1000 gives 2000000.
    EXPECT_EQ(map.value(QStringLiteral("mpris:length")).toLongLong(), 2000000);
}

TEST(MprisTrack, WithoutATitleTheFileNameStandsIn) {
    MprisTrack track;
    track.loaded = true;
    track.fileName = "/music/some tune.sap";
    // Taking off the pair of marks leaves nothing, so the file name without its folder, but with
    // its extension, becomes the title.
    track.song.Title = QStringLiteral("\"\"");
    track.song.Author = QStringLiteral("\"");
    const QVariantMap map = MprisMetadata(track);
    EXPECT_EQ(map.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("some tune.sap"));
    EXPECT_EQ(map.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("\"")})
        << "a lone mark is no pair";
    // No length was set, so the entry is absent altogether instead of telling a length of zero.
    EXPECT_FALSE(map.contains(QStringLiteral("mpris:length")));
    EXPECT_EQ(map.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file:///music/some%20tune.sap"));
}

TEST(MprisTrack, VolumeBothWays) {
    const struct {
        int slider;
        double mpris;
    } pairs[] = {{0, 0.0}, {50, 0.5}, {100, 1.0}, {70, 0.7}};
    for (const auto& p : pairs) {
        EXPECT_DOUBLE_EQ(MprisVolume(p.slider), p.mpris);
        // The second argument is the step the slider value is rounded to: 0.7 becomes 70.
        EXPECT_EQ(SliderVolume(p.mpris, 10), p.slider);
    }
    const struct {
        double mpris;
        int slider;
    } held[] = {{-0.5, 0}, {1.7, 100}, {0.44, 40}, {0.46, 50}, {std::nan(""), 0}};
    // Values outside 0 to 1 are held at the ends. Others go to the nearest step of 10: 0.44 is 44
    // and gives 40, 0.46 is 46 and gives 50. Not-a-number gives 0.
    for (const auto& h : held) EXPECT_EQ(SliderVolume(h.mpris, 10), h.slider) << h.mpris;
    EXPECT_EQ(SliderVolume(0.33, 1), 33);
}

TEST(MprisTrack, PlaybackStatusWords) {
    EXPECT_EQ(MprisPlaybackStatus(true), QStringLiteral("Playing"));
    EXPECT_EQ(MprisPlaybackStatus(false), QStringLiteral("Stopped"));
    // The second argument, paused, counts only while the first is true; a player that is not
    // playing is Stopped either way.
    EXPECT_EQ(MprisPlaybackStatus(true, true), QStringLiteral("Paused"));
    EXPECT_EQ(MprisPlaybackStatus(false, true), QStringLiteral("Stopped"));
}

}  // namespace
}  // namespace nebrik
