#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

// The program's icon, resource MAINICON: a dark frame, a green datagram
// going out in the upper half and a red answer coming back in the lower.
// Points on and just off each shape's edges pin its 32x32 look.
inline void ExpectMainIcon(const QImage &picture)
{
    ASSERT_EQ(picture.size(), QSize(32, 32));
    const QColor frame(0x1f3a60), ground(0xe8eef6), out(0x2e7d32), back(0xc62828);
    const struct {
        int x, y;
        QColor colour;
    } points[] = {
        {0, 0, frame},    {31, 0, frame},  {0, 31, frame},   {31, 31, frame},  {16, 31, frame},  {1, 1, ground},
        {30, 30, ground}, {3, 6, ground},  {15, 6, ground},  {27, 10, ground}, {24, 13, ground}, {4, 14, ground},
        {7, 18, ground},  {4, 19, ground}, {28, 22, ground}, {4, 6, out},      {14, 6, out},     {17, 7, out},
        {20, 8, out},     {23, 9, out},    {26, 10, out},    {26, 12, out},    {23, 13, out},    {4, 13, out},
        {8, 18, back},    {27, 18, back},  {5, 19, back},    {5, 24, back},    {8, 25, back},    {27, 25, back},
    };
    for (const auto &p : points)
        EXPECT_EQ(picture.pixelColor(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

// An icon made from the program's own resource, not a stand-in for a missing file.
inline void ExpectMainIcon(const QIcon &icon)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/MAINICON"))) << "the program has no resource MAINICON";
    ExpectMainIcon(icon.pixmap(QSize(32, 32)).toImage());
}

// An icon with a picture of every size the icon set ICON_SET_DIR
// (data/icons/hicolor) has, each that size's picture, and no other.
inline void ExpectTheWholeIconSet(const QIcon &icon)
{
    const QDir set(QStringLiteral(ICON_SET_DIR));
    const QRegularExpression sizeFolder(QStringLiteral("^(\\d+)x\\1$"));
    QList<QSize> want;
    for (const QString &folder : set.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto match = sizeFolder.match(folder);
        if (!match.hasMatch())
            continue;
        const int side = match.captured(1).toInt();
        want.append(QSize(side, side));
        const QImage picture(set.filePath(folder + QStringLiteral("/apps/udptester.png")));
        ASSERT_EQ(picture.size(), QSize(side, side)) << folder.toStdString();
        EXPECT_EQ(icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32),
                  picture.convertToFormat(QImage::Format_ARGB32))
            << folder.toStdString();
    }
    ASSERT_GT(want.size(), 1) << "no icon set in " ICON_SET_DIR;
    QList<QSize> have = icon.availableSizes();
    auto bySide = [](QSize a, QSize b) { return a.width() < b.width(); };
    std::sort(want.begin(), want.end(), bySide);
    std::sort(have.begin(), have.end(), bySide);
    EXPECT_EQ(have, want);
}
