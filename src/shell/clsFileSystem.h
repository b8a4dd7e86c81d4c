#pragma once
// File, folder and path-text operations on '/' paths. The class holds no state: callers make
// an instance wherever they need one.
//
// Attributes map onto this file system as follows: read-only is the lack of write
// permission, hidden is a name starting with a dot, a folder is a folder; system, archive,
// volume and alias do not exist here and are never reported.
#include <cstdint>
#include <string>
#include <vector>

class clsFileSystem {
public:
    // Attribute numbers as the program compares them.
    enum Attribute : int { Normal = 0, ReadOnly = 1, Hidden = 2, System = 4, Directory = 16 };

    // Every file of `folder` (hidden files left out, names in sorted order), then, with
    // `recurse`, those of each subfolder depth first. A folder without files gives one empty
    // entry.
    std::vector<std::string> AllFilesInFolders(const std::string& folder, bool recurse) const;
    // Puts `value` into element 0 when that holds the empty text, else appends it.
    void AddItem2Array1D(std::vector<std::string>& array, const std::string& value) const;

    // A file or folder of that name exists.
    bool FileExist(const std::string& path) const;
    // Asks "Overwrite File?" for a bare file name in the current folder and deletes it on Yes.
    void Save(const std::string& path) const;
    // True only for the bare name of an existing (not hidden) file in the current folder.
    bool FileReal(const std::string& path) const;
    // The length in KB to four decimals, "0" when it cannot be read.
    std::string GetFileSize(const std::string& path) const;
    // The attribute number as text, or its word when it is a single attribute; "Unknown" when
    // the file cannot be read.
    std::string GetAttrib(const std::string& path) const;
    // These set exactly the one attribute, replacing the others. Hidden and system cannot be
    // set on a file here (hidden is part of the name): they clear read-only, as the other
    // attributes are replaced.
    void SetHidden(const std::string& path) const;
    void SetReadOnly(const std::string& path) const;
    void SetSystem(const std::string& path) const;
    void SetNormal(const std::string& path) const;

    // The text after a dot among the last five characters ("jpeg", "bak"), else "Unknown".
    std::string GetFileExtension(const std::string& fileName) const;
    // The last-modified date and time in the user's short date and time format; empty when
    // it cannot be read.
    std::string GetFileDate(const std::string& path) const;
    // Deletes the one file `path` names (a link itself); no wildcards, never a folder, and never
    // behind another user's link in a shared folder. Errors are silent; returns success.
    bool DeleteFile(const std::string& path) const;
    // Copies, replacing the target only once the copy is complete. A source longer than
    // `maxBytes` is refused by its length before any of it is read (the reason "File too large").
    // Errors are silent; returns success.
    bool CopyFile(const std::string& source, const std::string& target, uint64_t maxBytes = UINT64_MAX) const;
    // Copy, then delete the source; "Error moving File" when either step fails.
    void MoveFile(const std::string& source, const std::string& target) const;
    // One folder level, made through links as a save is written and never behind another user's
    // link in a shared folder (sharedlinks::MakeFolder); "Error creating Directory" on failure.
    void MakeDIR(const std::string& folder) const;
    // An empty folder, taking links on its name as DeleteFile does; "Error removing Directory" on
    // failure.
    void RemoveDIR(const std::string& folder) const;
    // The program keeps no files open between statements here; nothing to close.
    void CloseAllFiles() const;

    // Path texts.
    std::string GetFileBaseName(const std::string& path, bool keepFolder = false) const;
    std::string GetFileName(const std::string& path) const;
    std::string GetPath(const std::string& path) const;
    std::string sRemoveLastChar(const std::string& text) const;
    std::string LastChar(const std::string& text) const;
};
