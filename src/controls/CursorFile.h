#pragma once
// Reads a Windows cursor file (.cur): the first image of the file with its hot spot. Images
// stored as 32-bit bitmaps with an AND mask, or as PNG, are read; anything else fails.
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <optional>
#include <string>

struct CursorImage {
    QImage image;
    QPoint hotSpot;
};

std::optional<CursorImage> ReadCursorFile(const std::string& path);
// The cursor of the file, or nothing when it is missing or unreadable.
std::optional<QCursor> LoadCursorFile(const std::string& path);
