#pragma once
// The rows of a browser's file list as the batch wizard and the batch engine use them: read,
// emptied and refilled by text and tag, without reaching into the window's widgets. Rows are
// numbered from 0.
#include <QString>

class BrowserRows {
public:
    virtual ~BrowserRows() = default;
    virtual int Count() = 0;
    virtual QString Text(int row) = 0;
    virtual QString Tag(int row) = 0;
    virtual void SetTag(int row, const QString& tag) = 0;
    virtual void Clear() = 0;
    // Appends a row and returns its number.
    virtual int Add(const QString& text, const QString& tag = QString()) = 0;
};
