#pragma once
// Stand-in for the Public variables of the program's modules: the process-wide state, under
// the names every window and module uses.
#include <array>
#include <string>
#include <vector>

// Folders: each ends in '/'. gDataFolder is shared by all instances; gWorkFolder belongs to
// this process alone and holds its work, temporary and undo files.
inline std::string gDataFolder;
inline std::string gWorkFolder;
// The program INI file in the data folder ("Lumarind.ini").
inline std::string gIniPath;

// The picture on screen.
inline std::string gCurrentFile;
inline std::string gImageFolder;
inline bool gPictureChanged = false;
inline bool gEditorChanged = false;
inline double gNewWidth = 0;
inline double gNewHeight = 0;
inline bool gUpdatingSizeFields = false;
inline std::string gDialogJpegQuality;
inline long long gOriginalFileSize = 0;
inline long long gOptimizedFileSize = 0;
inline bool gMultiEditMode = false;

// Answers of the overwrite question, kept across one batch.
inline bool gOverwriteYes = false;
inline bool gOverwriteNo = false;
inline bool gOverwriteYesToAll = false;
inline bool gOverwriteNoToAll = false;

// Answers of the program's message box: 0 OK, 1 Yes, 2 No, 3 suppressed.
inline int gMsgBoxAnswer = 0;
inline bool gMsgBoxNoShow = false;

// Parameters the editor's effects hand over.
inline double gResizeFactorX = 0;
inline double gResizeFactorY = 0;
inline bool gRotateClockwise = false;
inline double gRotateAngle = 0;
inline long gReplaceColorFrom = 0;
inline long gReplaceColorTo = 0;

// Batch state.
inline std::string gTargetFolder;
// The folder the batch wizard writes its pictures and slide-show page into, ending in '/'.
inline std::string gOutputFolder;
inline std::string gBatchOutputFiles;
// The slide-show files (names without folder) that the last run placed in its target folder.
inline std::vector<std::string> gSlideShowFiles;
// The batch wizard's mode: "Resize", "Web", "CD" or "Email".
inline std::string gMultiEditType = "Resize";
inline std::string gBatchFile;
inline bool gBatchCancel = false;
inline bool gStepCancel = false;

// Start-up and shell windows.
inline long gGdipToken = 0;
inline int gWelcomeChoice = 0;
inline std::string gFolderDialog;

// Undo history: 26 rows of 10 strings (row 0 unused by the steps), all empty at start. It has no
// brace initialiser: clang 14, which builds the fuzzer, crashes on a braced array of string
// arrays.
inline std::array<std::array<std::string, 10>, 26> gUndoTable;
