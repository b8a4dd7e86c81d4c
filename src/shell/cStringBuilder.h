#pragma once
// A growable text buffer that appends, inserts and removes in place, growing in whole chunks
// instead of building a new string on every change. The text is UTF-16: sizes are counted in
// bytes internally, 2 a character, and a new builder grows by 16384 bytes (8192 characters).
#include <QString>
#include <stdexcept>

// A run-time error of the program's routines, carrying its number (9: index out of range;
// 5: invalid argument).
class VbRuntimeError : public std::runtime_error {
public:
    VbRuntimeError(int number, const char* text) : std::runtime_error(text), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

class cStringBuilder {
public:
    // Characters of content.
    int Length() const { return usedBytes_ / 2; }
    // Characters allocated.
    int Capacity() const { return allocatedBytes_ / 2; }
    // The growth step in characters; a step below one character is taken as one.
    int ChunkSize() const { return chunkBytes_ / 2; }
    void setChunkSize(int characters);

    QString ToString() const;
    // Replaces the content; an empty text also gives back the whole buffer.
    void setTheString(const QString& text);

    void Append(const QString& Text);
    void AppendByVal(QString Text);
    // Inserts before character `Index` (0-based); an index past the content raises error 9
    // and changes nothing.
    void Insert(int Index, const QString& Text);
    void InsertByVal(int Index, QString Text);
    // Removes `Count` characters from `Index` (0-based); a range past the content raises
    // error 9 and changes nothing.
    void Remove(int Index, int Count);
    // The 1-based position of `Pattern` in the content from position `From`, or 0. Mode 0
    // compares exactly, mode 1 without regard to case; other modes and a `From` below 1 raise
    // error 5.
    int Find(const QString& Pattern, int From = 1, int Mode = 0) const;
    // Gives back whole chunks while more than one chunk lies unused.
    void HeapMinimize();

private:
    // Grows the buffer by whole chunks until `bytes` fit.
    void Reserve(qint64 bytes);

    QString buffer_;  // allocated characters; only the first Length() are content
    int usedBytes_ = 0;
    int allocatedBytes_ = 0;
    int chunkBytes_ = 16384;
};
