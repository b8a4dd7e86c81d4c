#pragma once
// The plain Open and Save-as dialogs, without the preview panel of the program's own dialog:
// Qt's file dialog, run through the question service. Every argument is passed by reference
// and written back, as the callers of these routines expect.
#include <QString>
#include <cstdint>

namespace mCommonDialog {

// Dialog flags, with the values the callers combine.
inline constexpr int32_t OFN_READONLY = 0x1;
inline constexpr int32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr int32_t OFN_HIDEREADONLY = 0x4;
inline constexpr int32_t OFN_ENABLEHOOK = 0x20;
inline constexpr int32_t OFN_ENABLETEMPLATE = 0x40;
inline constexpr int32_t OFN_ENABLETEMPLATEHANDLE = 0x80;
inline constexpr int32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr int32_t OFN_FILEMUSTEXIST = 0x1000;

// Shows the Open dialog. `Filter` holds description and pattern fields separated by "|" or
// ":" (so a description cannot hold ":"), patterns inside a field by ";". `FilterIndex` is the
// 1-based entry selected first. `OwnerWindow` is a window id, -1 for none.
// Chosen: FileName is the full path (the folder when several files were chosen), FileTitle
// the name without folder, Filter the chosen entry (FilterEntryAt), FilterIndex its number,
// Flags the flags used; true. Cancelled: FileName, FileTitle and Filter are emptied, Flags 0
// and FilterIndex -1; false.
// The dialog has no read-only box, so ReadOnly comes back as it went in.
bool ShowOpenDialog(QString& FileName, QString& FileTitle, bool& FileMustExist, bool& MultiSelect,
                    bool& ReadOnly, bool& HideReadOnly, QString& Filter, int32_t& FilterIndex,
                    QString& InitialFolder, QString& Title, QString& DefaultExtension, int32_t& OwnerWindow,
                    int32_t& Flags);

// Shows the Save-as dialog; `OverwritePrompt` asks before an existing file is chosen. As the
// Open dialog, except that a cancel leaves FilterIndex at 0.
bool ShowSaveDialog(QString& FileName, QString& FileTitle, bool& OverwritePrompt, QString& Filter,
                    int32_t& FilterIndex, QString& InitialFolder, QString& Title, QString& DefaultExtension,
                    int32_t& OwnerWindow, int32_t& Flags);

// The text up to its first NUL character.
QString TrimAtNul(const QString& text);

// Entry `Index` (1-based) of a NUL-separated filter as description, NUL, pattern; an empty
// text when the filter is empty, the index is 0 or less or the filter has fewer entries.
QString FilterEntryAt(const QString& Filter, int Index);

}  // namespace mCommonDialog
