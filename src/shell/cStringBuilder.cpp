/*
 * Keeps text in an over-allocated buffer and edits it in place. Append, Insert and setTheString
 * first have Reserve grow the buffer by whole chunks, then overwrite characters, and set
 * usedBytes_ last. Between calls the buffer holds exactly Capacity() characters; those from
 * Length() on are leftovers or blanks, so every reader must stop at Length().
 */
#include "shell/cStringBuilder.h"

#include <climits>
#include <new>

namespace {

[[noreturn]] void SubscriptOutOfRange() {
    throw VbRuntimeError(9, "Subscript out of range");
}

[[noreturn]] void InvalidArgument() {
    throw VbRuntimeError(5, "Invalid procedure call or argument");
}

}  // namespace

void cStringBuilder::setChunkSize(int characters) {
    // The cap keeps the doubling inside an int, and the step stays even, so no chunk ends in half
    // a character.
    chunkBytes_ = characters < 1 ? 2 : (characters > INT_MAX / 2 ? INT_MAX / 2 * 2 : characters * 2);
}

void cStringBuilder::Reserve(qint64 bytes) {
    if (bytes <= allocatedBytes_) return;
    // Rounds up to whole chunks: from an empty buffer, 20000 bytes at a step of 16384 take 2
    // chunks, 32768 bytes.
    const qint64 chunks = (bytes - allocatedBytes_ + chunkBytes_ - 1) / chunkBytes_;
    const qint64 grown = allocatedBytes_ + chunks * chunkBytes_;
    // Sizes are kept as int; throwing here leaves buffer and counts untouched.
    if (grown > INT_MAX) throw std::bad_alloc();
    buffer_.resize(qsizetype(grown / 2), QChar(' '));
    allocatedBytes_ = int(grown);
}

QString cStringBuilder::ToString() const {
    return usedBytes_ > 0 ? buffer_.left(Length()) : QString();
}

void cStringBuilder::setTheString(const QString& text) {
    if (text.isEmpty()) {
        buffer_.clear();
        usedBytes_ = allocatedBytes_ = 0;
        return;
    }
    Reserve(qint64(text.size()) * 2);
    buffer_.replace(0, text.size(), text);
    usedBytes_ = int(text.size() * 2);
}

void cStringBuilder::Append(const QString& Text) {
    Reserve(usedBytes_ + qint64(Text.size()) * 2);
    buffer_.replace(Length(), Text.size(), Text);
    usedBytes_ += int(Text.size() * 2);
}

void cStringBuilder::AppendByVal(QString Text) {
    Append(Text);
}

void cStringBuilder::Insert(int Index, const QString& Text) {
    // An index equal to Length() is allowed and appends.
    if (Index < 0 || Index > Length()) SubscriptOutOfRange();
    Reserve(usedBytes_ + qint64(Text.size()) * 2);
    const int tail = Length() - Index;
    // Move the content behind the index up, then copy the text into the gap.
    buffer_.replace(Index + Text.size(), tail, buffer_.mid(Index, tail));
    buffer_.replace(Index, Text.size(), Text);
    usedBytes_ += int(Text.size() * 2);
}

void cStringBuilder::InsertByVal(int Index, QString Text) {
    Insert(Index, Text);
}

void cStringBuilder::Remove(int Index, int Count) {
    // The sum is taken in 64 bits, since Index + Count could overflow an int.
    if (Index < 0 || Count < 0 || Index > Length() || qint64(Index) + Count > Length()) SubscriptOutOfRange();
    const int tail = Length() - Index - Count;
    // Removing 2 characters at 1 from "abcdef" leaves "adefef" in the buffer, of which 4
    // characters count.
    buffer_.replace(Index, tail, buffer_.mid(Index + Count, tail));
    usedBytes_ -= Count * 2;
}

int cStringBuilder::Find(const QString& Pattern, int From, int Mode) const {
    if (From < 1 || (Mode != 0 && Mode != 1)) InvalidArgument();
    if (From > Length() + 1) return 0;
    // Only the content is searched: a hit that would run into the unused tail is no hit.
    const qsizetype at = QStringView(buffer_).left(Length()).indexOf(
        Pattern, From - 1, Mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // An empty pattern can match right behind the content, which counts as not found.
    if (at < 0 || at >= Length()) return 0;
    return int(at) + 1;
}

void cStringBuilder::HeapMinimize() {
    while (allocatedBytes_ - usedBytes_ > chunkBytes_) allocatedBytes_ -= chunkBytes_;
    buffer_.truncate(Capacity());
}
