/*
 * Holds every window command as one constant array of rows and finds a row by its identifier.
 * commandTable hands out the whole array in menu order, and commandRow scans it from the start,
 * throwing std::out_of_range for an identifier that is not there. Each row's menu field is built
 * from the caption constants below, and its gate field combines kGate bits. Several rows share a
 * caption or logged number with another row. A row with an empty menu either has a via naming the
 * item that runs it or is a button or choice shown outside the menus.
 */
#include "shell/command_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shell/command_gate.h"

namespace qo {

namespace {

// The menus' captions.
constexpr int kFile = 18894;
// The Edit menu: undo, the name, note and calculation editors, copy and paste, delete, and an
// Advanced submenu.
constexpr int kEdit = 18917;
// The New menu of student, task, class and outcome items; its caption number is also the caption
// of newAction in the File menu.
constexpr int kNew = 18900;
// The Action menu, holding the Delete and Move submenus and the tag items.
constexpr int kAction = 18943;
// The Tools menu: find, undelete, the Sort submenu, the estimate and count items and an Advanced
// submenu.
constexpr int kTools = 18959;
// The Options menu; every item in it carries kGateNamed and no other gate bit.
constexpr int kOptions = 18988;
// The Help menu, holding the help pages and the assistants.
constexpr int kHelp = 18220;
// The File menu's recent-files submenu; its only row has caption 0, so the window writes each
// item's text.
constexpr int kRecent = 18905;
// An Advanced submenu, used under File, Edit and Tools alike, so the outer menu tells them apart.
constexpr int kAdvanced = 18939;
// The File menu's Import submenu, holding the import and update items.
constexpr int kImport = 18984;
// The File menu's Export submenu of the three export items.
constexpr int kExport = 18906;
// The Edit submenu that copies only results or only comments.
constexpr int kCopyOnly = 18923;
// The Edit submenu of decimal places; its only row has caption 0 and no logged name.
constexpr int kPlaces = 18928;
// The Edit submenu holding the female and male items, both gated on kGateStudent.
constexpr int kGender = 18932;
// The Edit submenu of notes for a student, task, class or outcome, and the report comment.
constexpr int kNote = 18935;
// The Action menu's Delete submenu; its caption number is also the caption of deleteAction in the
// Edit menu.
constexpr int kDelete = 18927;
// The Action menu's Move submenu; its student and task items share their captions with the
// matching items under kDelete.
constexpr int kMove = 18947;
// The Tools menu's Sort submenu; its six items share their captions with the six toolbar sort
// buttons, which are logged under other names.
constexpr int kSort = 18963;
// The View menu of preview page, zoom and display items, nearly all gated on kGatePreview.
constexpr int kView = 18896;
// The Print menu of reports, graphs, print and font items.
constexpr int kPrint = 22000;
// The Print submenu of the columns that can be added to the marks report.
constexpr int kMarksWith = 22002;
// The Print submenu of the notes and comments reports.
constexpr int kNotes = 22013;
// The Print submenu of the four graphs, each gated on kGateTask.
constexpr int kGraphs = 22018;
// The Print submenu holding the smaller and larger font items, which the help page's smaller and
// larger buttons also reach through via.
constexpr int kFont = 22025;

// A short name for kGateNoBusyCursor that keeps the gate column of the rows narrow; it is combined
// with other bits, as in kGateNamed | kNoCursor.
constexpr uint32_t kNoCursor = kGateNoBusyCursor;

// clang-format off
constexpr CommandRow kRows[] = {
    // id                        menu                 caption keys            logged gate
    {"newAction",                {kFile},             18900, "",              18750, 0, "document-new", 22830},
    {"openAction",               {kFile},             18901, "Ctrl+O",        18751, 0, "document-open", 22831},
    {"recentAction",             {kFile, kRecent},    0,     "",              18752, 0},
    {"saveAction",               {kFile},             18902, "Ctrl+S",        18753, kGateBusyOk, "document-save", 22832},
    {"saveAsAction",             {kFile},             18903, "",              18754, kGateBusyOk},
    {"closeAction",              {kFile},             18904, "",              18755, 0},
    {"closeWithoutSavingAction", {kFile},             18916, "",              18756, 0},
    {"renameAction",             {kFile},             20823, "",              18227, kNoCursor},
    {"deleteMarkbookAction",     {kFile},             20824, "",              18228, kGateNamed | kGateDelete | kNoCursor},
    {"createBackupsAction",      {kFile},             20825, "",              18229, kGateNamed | kNoCursor},
    {"forceOpenAction",          {kFile, kAdvanced},  20801, "",              18224, kNoCursor},
    {"protectAction",            {kFile, kAdvanced},  20809, "",              18221, kGateNamed | kGateAdmin | kNoCursor},
    {"removeProtectionAction",   {kFile, kAdvanced},  20810, "",              18222, kGateNamed | kGateAdmin | kNoCursor},
    {"lockAction",               {kFile, kAdvanced},  20826, "",              18223, kGateNamed | kGateAdmin | kNoCursor},
    {"copyMarkbookAction",       {kFile, kAdvanced},  20827, "",              18225, kGateNamed | kNoCursor},
    {"updateFromCopyAction",     {kFile, kAdvanced},  20828, "",              18226, kGateNamed},
    {"importAction",             {kFile, kImport},    18985, "",              16200, 0},
    {"updateAction",             {kFile, kImport},    18986, "",              16201, 0},
    {"exportCsvAction",          {kFile, kExport},    16182, "",              18757, 0},
    {"exportOutcomeAction",      {kFile, kExport},    16189, "",              18758, 0},
    {"exportReportAction",       {kFile, kExport},    16188, "",              18759, 0},

    {"undoAction",               {kEdit},             18918, "Ctrl+Z",        18003, 0, "edit-undo"},
    {"editStudentNamesAction",   {kEdit},             18919, "Ctrl+F5",       18189, kGateStudent | kGateStudentLock},
    {"editTaskNamesAction",      {kEdit},             18920, "Ctrl+F6",       18196, kGateTask | kGateResultLock},
    {"editClassNamesAction",     {kEdit},             18921, "Ctrl+F7",       18204, kGateClass | kGateClassLock},
    // Edit > Outcome logs under the same name as Edit > Class.
    {"editOutcomesAction",       {kEdit},             20623, "Ctrl+F8",       18204, kGateOutcome | kGateOutcomeLock},
    {"copyAction",               {kEdit},             18922, "Ctrl+C",        18586, 0, "edit-copy", 18587},
    {"copyResultsAction",        {kEdit, kCopyOnly},  18924, "",              18760, 0},
    {"copyCommentsAction",       {kEdit, kCopyOnly},  18925, "",              18761, 0},
    {"pasteAction",              {kEdit},             18926, "Ctrl+V",        18588, 0, "edit-paste", 18589},
    // Edit > Delete deletes what the current cell stands for, each under its own name.
    {"deleteAction",             {kEdit},             18927, "Ctrl+Del",      18190, kGateStudentLock},
    {"deleteTask",               {},                  0,     "",              18197, kGateResultLock, "", 0, "deleteAction"},
    {"deleteClass",              {},                  0,     "",              18205, kGateClassLock, "", 0, "deleteAction"},
    {"deleteOutcome",            {},                  0,     "",              18210, kGateOutcomeLock, "", 0, "deleteAction"},
    {"decimalPlacesAction",      {kEdit, kPlaces},    0,     "",              kNoLoggedName, 0},
    {"femaleAction",             {kEdit, kGender},    18933, "",              18764, kGateStudent},
    {"maleAction",               {kEdit, kGender},    18934, "Ctrl+M",        18765, kGateStudent},
    {"studentNoteAction",        {kEdit, kNote},      18936, "Ctrl+Shift+F5", 18191, kGateStudent | kGateStudentLock},
    {"taskNoteAction",           {kEdit, kNote},      18937, "Ctrl+Shift+F6", 18198, kGateTask | kGateResultLock},
    {"classNoteAction",          {kEdit, kNote},      18938, "Ctrl+Shift+F7", 18206, kGateClass | kGateClassLock},
    {"noteOutcomeAction",        {kEdit, kNote},      20624, "Ctrl+Shift+F8", 18211, kGateOutcome | kGateOutcomeLock},
    {"reportCommentAction",      {kEdit, kNote},      21304, "",              18766, kGateStudent},
    // Edit > Calculation: the task's calculation on the marks page, the descriptor cut-offs on
    // the Outcomes page.
    {"editCalculationAction",    {kEdit},             20628, "Ctrl+F9",       18215, kGateTask | kGateCalcLock, "accessories-calculator"},
    {"editCutoffs",              {},                  0,     "",              18212, kGateOutcome | kGateOutcomeLock, "", 0, "editCalculationAction"},
    {"pasteOverAction",          {kEdit, kAdvanced},  18591, "",              18588, 0},
    {"copyMaximumAction",        {kEdit, kAdvanced},  18940, "",              18199, kGateTask | kGateResultLock},
    {"fillDownAction",           {kEdit, kAdvanced},  18941, "",              18768, 0},
    {"lockResultsAction",        {kEdit, kAdvanced},  18942, "",              18769, kGateTask | kGateAdmin},
    {"preferencesAction",        {kEdit},             22100, "",              18433, 0},

    {"newStudentAction",         {kNew},              18919, "F5",            18188, kGateStudentLock | kGateNewStudent, "contact-new", 22833},
    {"newTaskAction",            {kNew},              18920, "F6",            18195, kGateResultLock | kGateNewTask, "task-new", 22834},
    {"newClassAction",           {kNew},              18921, "F7",            18203, kGateClassLock | kGateNewClass},
    {"newOutcomeAction",         {kNew},              20623, "F8",            18209, kGateNewOutcome | kGateOutcomeLock},

    // The reports run inside another command too (a report asked for while one is made).
    {"printMarksAction",         {kPrint},            22001, "Ctrl+K",        16012, kGateBusyOk, "document-print-preview", 22835},
    {"marksExtraAction",         {kPrint, kMarksWith},22003, "",              16259, kGateBusyOk},
    {"marksRankAction",          {kPrint, kMarksWith},22004, "",              16260, kGatePreview},
    {"marksStudentIdAction",     {kPrint, kMarksWith},22005, "",              16261, kGatePreview},
    {"marksClassNameAction",     {kPrint, kMarksWith},22006, "",              16262, kGatePreview},
    {"marksTeacherAction",       {kPrint, kMarksWith},22007, "",              16263, kGatePreview},
    {"printStatisticsAction",    {kPrint},            22008, "",              16050, kGateBusyOk},
    {"printStudentStatisticsAction",{kPrint},         22009, "",              16051, kGateBusyOk},
    {"printOutcomesAction",      {kPrint},            22010, "",              16305, kGateBusyOk},
    {"printClassRollAction",     {kPrint},            22011, "",              16283, kGateBusyOk},
    {"printStudentReportAction", {kPrint},            22012, "",              16424, kGateBusyOk},
    {"printStudentNotesAction",  {kPrint, kNotes},    22014, "",              16396, kGateStudent | kGateBusyOk},
    {"printTaskNotesAction",     {kPrint, kNotes},    22015, "",              16397, kGateTask | kGateBusyOk},
    {"printClassNotesAction",    {kPrint, kNotes},    22016, "",              16398, kGateBusyOk},
    {"printCommentsAction",      {kPrint, kNotes},    22017, "",              16401, kGateBusyOk},
    {"graphComparisonAction",    {kPrint, kGraphs},   22019, "",              16353, kGateTask | kGateBusyOk},
    {"graphDistributionAction",  {kPrint, kGraphs},   22020, "",              16350, kGateTask | kGateBusyOk},
    {"graphScatterAction",       {kPrint, kGraphs},   22021, "",              16352, kGateTask | kGateBusyOk},
    {"graphProgressAction",      {kPrint, kGraphs},   22022, "",              16351, kGateTask | kGateStudent | kGateBusyOk},
    {"printAllAction",           {kPrint},            22023, "Ctrl+P",        18770, kGatePreview, "document-print", 22836},
    {"printOneAction",           {kPrint},            22024, "",              18771, kGatePreview},
    {"printToPdfAction",         {kPrint},            22030, "",              22049, kGatePreview},
    {"fontSmallerAction",        {kPrint, kFont},     22026, "",              16017, kGatePreview},
    {"fontLargerAction",         {kPrint, kFont},     22027, "",              16018, kGatePreview},
    {"landscapeAction",          {kPrint},            22028, "",              16042, 0},
    // The preview's own choices on its toolbar.
    {"columnCountChoice",        {},                  0,     "",              16315, 0},
    {"nameWidthChoice",          {},                  0,     "",              16130, 0},

    {"firstPageAction",          {kView},             22031, "",              18772, kGatePreview},
    {"previousPageAction",       {kView},             22032, "Ctrl+B",        22046, kGatePreview},
    {"nextPageAction",           {kView},             22033, "Ctrl+N",        22047, kGatePreview},
    {"lastPageAction",           {kView},             22034, "",              22048, kGatePreview},
    {"fullSizeAction",           {kView},             22035, "Shift+F10",     18671, kGatePreview | kNoCursor},
    {"wholePageAction",          {kView},             22036, "Shift+F11",     18672, kGatePreview | kNoCursor},
    {"fitWidthAction",           {kView},             22037, "Shift+F12",     18673, kGatePreview | kNoCursor},
    // The display options: a short caption on the preview's buttons, the full text as a hint.
    {"gridLinesAction",          {kView},             22056, "Shift+F5",      16035, kGatePreview, "", 18658},
    {"shadeLinesAction",         {kView},             22057, "Shift+F6",      16036, kGatePreview, "", 18659},
    {"alternateAction",          {kView},             22058, "Shift+F7",      18800, kGatePreview, "", 16037},
    {"detailedAction",           {kView},             22059, "Shift+F8",      18801, kGatePreview, "", 16038},
    {"splitPageAction",          {kView},             22060, "",              16375, kGatePreview, "", 16375},
    {"separateItemsAction",      {kView},             22061, "",              16131, kGatePreview, "", 16131},

    {"deleteStudentsAction",     {kAction, kDelete},  18944, "",              18192, kGateDelete | kGateStudentLock},
    {"deleteTasksAction",        {kAction, kDelete},  18945, "",              18200, kGateDelete | kGateResultLock},
    {"deleteCalculationsAction", {kAction, kDelete},  18946, "",              18216, kGateDelete | kGateCalcLock},
    {"moveStudentsAction",       {kAction, kMove},    18944, "",              18193, kGateStudentLock},
    {"moveTasksAction",          {kAction, kMove},    18945, "",              18201, kGateResultLock},
    {"moveClassesAction",        {kAction, kMove},    18948, "",              18207, kGateClassLock},
    {"moveOutcomesAction",       {kAction, kMove},    18208, "",              18213, kGateOutcomeLock},
    {"tagStudentAction",         {kAction},           18949, "",              18565, 0},
    {"tagAllStudentsAction",     {kAction},           18950, "",              18566, 0},
    {"untagAllStudentsAction",   {kAction},           18951, "",              18567, 0},
    {"tagTaskAction",            {kAction},           18952, "Ctrl+T",        18568, 0},
    {"tagAllTasksAction",        {kAction},           18953, "",              18569, 0},
    {"untagAllTasksAction",      {kAction},           18954, "Ctrl+U",        18570, 0},
    {"tagClassAction",           {kAction},           18955, "",              18571, 0},
    {"tagAllClassesAction",      {kAction},           18956, "",              18971, 0},
    {"untagAllClassesAction",    {kAction},           18957, "",              18572, 0},
    {"clearAllTagsAction",       {kAction},           18958, "",              18575, 0},
    {"tagOutcomeAction",         {kAction},           20625, "",              18573, 0},
    {"tagAllOutcomesAction",     {kAction},           20626, "",              18574, 0},
    {"untagAllOutcomesAction",   {kAction},           20627, "",              18972, 0},

    {"findStudentAction",        {kTools},            18960, "Ctrl+F",        18777, 0, "edit-find", 22837},
    {"findAgainAction",          {kTools},            18961, "F3",            18778, 0},
    {"undeleteAction",           {kTools},            18962, "",              18584, kGateClass},
    {"sortAlphabeticallyAction", {kTools, kSort},     18964, "",              18781, 0},
    {"sortNumericallyAction",    {kTools, kSort},     18965, "",              18973, kGateTask},
    {"sortUnsortedAction",       {kTools, kSort},     18966, "",              18974, 0},
    {"sortReverseAction",        {kTools, kSort},     18967, "",              18975, 0},
    {"groupByClassAction",       {kTools, kSort},     18968, "",              18976, 0},
    {"groupByGenderAction",      {kTools, kSort},     18969, "",              18782, 0},
    // The toolbar's sort buttons, logged under their own names.
    {"sortAlphabeticalButton",   {},                  18964, "",              18783, 0, "sort-alphabetical", 22824},
    {"sortNumericalButton",      {},                  18965, "",              22819, kGateTask, "sort-numerical", 22825},
    {"sortUnsortedButton",       {},                  18966, "",              22820, 0, "sort-unsorted", 22826},
    {"sortReverseButton",        {},                  18967, "",              22821, 0, "sort-reverse", 22827},
    {"groupByClassButton",       {},                  18968, "",              22822, 0, "group-by-class", 22828},
    {"groupByGenderButton",      {},                  18969, "",              22823, 0, "group-by-gender", 22829},
    {"convertQotAction",         {kTools, kAdvanced}, 20703, "",              18784, 0},
    {"changeAdministratorAction",{kTools, kAdvanced}, 20829, "",              18230, kGateAdmin | kNoCursor},
    {"systemLogAction",          {kTools, kAdvanced}, 22800, "",              kNoLoggedName, kNoCursor},
    {"estimateAction",           {kTools},            20617, "Ctrl+E",        18774, kGateTask},
    {"viewStatisticsAction",     {kTools},            20618, "",              18355, kGateTask},
    {"countGradesAction",        {kTools},            20619, "Ctrl+G",        18775, kGateTask},
    {"countResultsAction",       {kTools},            20620, "",              18776, kGateTask},

    {"studentWidthAction",       {kOptions},          18989, "",              18785, kGateNamed},
    {"taskWidthAction",          {kOptions},          18990, "",              18786, kGateNamed},
    {"showClassAction",          {kOptions},          18991, "",              18787, kGateNamed},
    // Show preferred name logs under the name of Show student ID.
    {"showIDAction",             {kOptions},          18992, "",              18788, kGateNamed},
    {"showPreferredAction",      {kOptions},          18993, "",              18788, kGateNamed},
    {"printNameWidthAction",     {kOptions},          22701, "",              18789, kGateNamed},
    {"printColumnCountAction",   {kOptions},          22702, "",              18790, kGateNamed},
    {"rollWeeksAction",          {kOptions},          22703, "",              18791, kGateNamed},
    {"rollStartAction",          {kOptions},          22704, "",              18792, kGateNamed},
    {"yearAction",               {kOptions},          18994, "",              18793, kGateNamed},
    {"courseAction",             {kOptions},          18995, "",              18794, kGateNamed},
    {"backupFolderAction",       {kOptions},          22705, "",              18795, kGateNamed},
    {"promptToSaveAction",       {kOptions},          18996, "",              18796, kGateNamed},

    {"helpContentsAction",       {kHelp},             22500, "F1",            16187, 0, "help-contents", 22838},
    {"helpIndexAction",          {kHelp},             22501, "",              16418, 0},
    {"helpBrowseAllAction",      {kHelp},             22502, "",              16419, 0},
    {"helpFindTextAction",       {kHelp},             22503, "",              16414, 0},
    {"calculationAssistantAction",{kHelp},            22101, "",              18217, kGateCalcLock},
    {"estimateAssistantAction",  {kHelp},             20621, "",              18797, 0},
    {"printAssistantAction",     {kHelp},             22315, "",              18798, 0},
    // The help page's own buttons; the View and Print menus' page, zoom, font and print items
    // run them while the Help page is shown.
    {"helpFirstPage",            {},                  22512, "",              18773, kGateHelpPages, "", 0, "firstPageAction"},
    {"helpPreviousPage",         {},                  22513, "",              22504, kGateHelpPages, "", 0, "previousPageAction"},
    {"helpNextPage",             {},                  22514, "",              22505, kGateHelpPages, "", 0, "nextPageAction"},
    {"helpLastPage",             {},                  22515, "",              22506, kGateHelpPages, "", 0, "lastPageAction"},
    {"helpFullSize",             {},                  22516, "",              18811, kGateHelpPages, "", 0, "fullSizeAction"},
    {"helpWholePage",            {},                  18812, "",              22507, kGateHelpPages, "", 0, "wholePageAction"},
    {"helpFitWidth",             {},                  18813, "",              22508, kGateHelpPages, "", 0, "fitWidthAction"},
    {"helpSmaller",              {},                  22517, "",              22509, kGateHelpPages, "", 0, "fontSmallerAction"},
    {"helpLarger",               {},                  22518, "",              22510, kGateHelpPages, "", 0, "fontLargerAction"},
    {"helpPrintAll",             {},                  22519, "",              16409, kGateHelpPages, "", 0, "printAllAction"},
    {"helpPrintPage",            {},                  22522, "",              16410, kGateHelpPages, "", 0, "printOneAction"},
    {"aboutAction",              {kHelp},             18899, "",              18799, kNoCursor},
};
// clang-format on

}  // namespace

// The span covers the whole array, rows without a menu included, so a caller that builds menus
// sees those rows too and must place them through via or on their own buttons.
std::span<const CommandRow> commandTable() {
    return kRows;
}

const CommandRow& commandRow(std::string_view id) {
    // A linear search comparing string_view contents; the first row with a matching id is the one
    // returned.
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [id](const CommandRow& r) { return r.id == id; });
    // The message carries the identifier that was asked for.
    if (row == std::end(kRows)) throw std::out_of_range("no command " + std::string(id));
    // The reference points into the static array, so it stays valid for the program's whole run.
    return *row;
}

}  // namespace qo
