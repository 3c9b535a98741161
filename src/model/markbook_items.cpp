/*
 * Builds the markbook's item descriptors and new items: the four entity kinds, their placeholders,
 * and the preference items. A local Fields builder gathers rows into parallel name, flag and
 * default vectors and hands them to a JItemDescriptor. makePreferenceDescriptor gives each
 * preference descriptor a fixed shape: key, name, flags, four Int fields, then four Str fields.
 * MarkbookDescriptors creates every descriptor when it is constructed and falls back to a generic
 * preference descriptor for keys without one of their own. createPreferenceItem fills a new item
 * from that descriptor, applies saved user defaults, and then resets the Methods fields that each
 * markbook needs fresh; repairReadPreference corrects values read back in.
 */
#include "model/markbook_items.h"

#include <algorithm>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "model/preference_list.h"

namespace qo {

namespace {

// Builds a descriptor table row by row.
class Fields {
public:
    // Appends one row to all three vectors at once, so they always have the same length and a
    // row's position is its field index. Returns the builder so that calls can be chained.
    Fields& add(std::string name, uint32_t flags, std::string defaultText = {}) {
        m_names.push_back(std::move(name));
        m_flags.push_back(flags);
        m_defaults.push_back(std::move(defaultText));
        return *this;
    }
    // Appends count unnamed rows that share the same flags and default. A count of zero or less
    // adds nothing.
    Fields& repeat(int count, uint32_t flags, const std::string& defaultText) {
        for (int i = 0; i < count; ++i) {
            add({}, flags, defaultText);
        }
        return *this;
    }
    // The collected vectors are handed over with std::move, together with kMarkbookDescriptorFlags
    // and the kind given, so each builder is used for a single descriptor.
    std::unique_ptr<JItemDescriptor> make(std::string name, int32_t kind) {
        return std::make_unique<JItemDescriptor>(std::move(name), std::move(m_names),
                                                 std::move(m_flags), std::move(m_defaults),
                                                 kMarkbookDescriptorFlags, kind);
    }

private:
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_flags;
    std::vector<std::string> m_defaults;
};

// Default text of the final "IEOL" row of each entity descriptor.
constexpr const char* kEOL = "EOL";

// ---- the preference items with a descriptor of their own ----

// One Int/Str field of such a descriptor: shown under its own caption, or hidden under
// the generic name.
struct PrefField {
    // Caption used when the field is shown, or when it is set explicitly for a hidden field.
    // Otherwise the generic name applies.
    std::string name;
    std::string defaultText;
    bool shown = false;
    // A nonzero width replaces only the kFieldWidthMask bits of the base flags.
    uint32_t width = 0;  // 0: the generic width
};

// Rows 0–2 are key, name and flags. The name defaults to the text of message nameDefault, and the
// flags default is flagsDefault written in decimal. fields[0..3] become Int rows and fields[4..7]
// become kFlagText31 rows.
std::unique_ptr<JItemDescriptor> makePreferenceDescriptor(int nameDefault, int32_t flagsDefault,
                                                          const std::array<PrefField, 8>& fields) {
    Fields f;
    f.add(message(kMsgKey), kFlagKey, "0");
    f.add(message(kMsgName), 0x1110FF, message(nameDefault));
    f.add(message(kMsgFlags), kFlagFlagsField, std::to_string(flagsDefault));
    for (int i = 0; i < 8; ++i) {
        const PrefField& p = fields[static_cast<std::size_t>(i)];
        const bool isInt = i < 4;
        uint32_t flags = isInt ? kFlagInt : kFlagText31;
        // For example, the Appearance eighth slot passes 255, which keeps the other text flags and
        // swaps in that width.
        if (p.width != 0) {
            flags = (flags & ~kFieldWidthMask) | p.width;
        }
        // Any field not marked shown is hidden, even if it has a name or a width.
        if (!p.shown) {
            flags |= kFieldHidden;
        }
        // A hidden field with no name gets a generic one, counted from kMsgIntA or kMsgStrA. For
        // example, i = 2 gives kMsgIntA + 2, and i = 5 gives kMsgStrA + 1.
        std::string name =
            p.shown || !p.name.empty() ? p.name : message((isInt ? kMsgIntA : kMsgStrA) + i % 4);
        // Int rows left without a default get "0". Str rows keep whatever default they were given,
        // empty included.
        std::string def = p.defaultText.empty() && isInt ? std::string("0") : p.defaultText;
        f.add(std::move(name), flags, std::move(def));
    }
    return f.make(message(kMsgPreference), kKindPreference);
}

// Shorthand for a visible field captioned with message nameMessage. It uses the generic width.
PrefField shown(int nameMessage, std::string defaultText = {}) {
    return PrefField{message(nameMessage), std::move(defaultText), true, 0};
}

// Looks up each message number and keeps the texts in the order given.
std::vector<std::string> messages(std::initializer_list<int> numbers) {
    std::vector<std::string> texts;
    for (int n : numbers) {
        texts.push_back(message(n));
    }
    return texts;
}

}  // namespace

// ---- entity classes ----

JMkStudentItem::JMkStudentItem(const JItemDescriptor& descriptor) : JItem(descriptor) {
    // The qualified call runs this class's own initialise, not any override.
    JMkStudentItem::initialise();
}

void JMkStudentItem::initialise() {
    // Clears only the run-time bits of the Flags field and leaves the other bits as they are.
    clearBits(kStudentFlags, kStudentRunTimeBits);
}

JMkClassItem::JMkClassItem(const JItemDescriptor& descriptor) : JItem(descriptor) {
    JMkClassItem::initialise();
}

void JMkClassItem::initialise() {
    clearBits(kClassFlags, kClassRunTimeBits);
}

JMkTaskItem::JMkTaskItem(const JItemDescriptor& descriptor) : JItem(descriptor) {
    JMkTaskItem::initialise();
}

void JMkTaskItem::initialise() {
    clearBits(kTaskFlags, kTaskRunTimeBits);
    // Drops any attached calc engine and marks the cached maximum as unset, so nothing from a
    // previous state survives initialise.
    setObject(kTaskCalcEngine, nullptr);
    m_cachedMaximumSet = false;
}

JCalcEngine* JMkTaskItem::calcEngine() const {
    // Yields null when no object is stored under kTaskCalcEngine or when the stored object is not
    // a JCalcEngine.
    return dynamic_cast<JCalcEngine*>(getObject(kTaskCalcEngine));
}

void JMkTaskItem::setCalcEngine(std::shared_ptr<JCalcEngine> engine) {
    setObject(kTaskCalcEngine, std::move(engine));
}

// The cache counts only while three conditions hold together: it was set, the kTaskMaximumCached
// flag is on, and the Maximum text still matches the snapshot. For example, a value cached with
// "100" stops counting once the text becomes "50".
bool JMkTaskItem::hasCachedMaximum() const {
    return m_cachedMaximumSet && hasBits(kTaskFlags, kTaskMaximumCached) &&
           getValue(kTaskMaximum) == m_cachedMaximumText;
}

// Stores the value and a snapshot of the current Maximum text. It does not touch the
// kTaskMaximumCached flag bit, which hasCachedMaximum also requires.
void JMkTaskItem::setCachedMaximum(double value) {
    m_cachedMaximum = value;
    m_cachedMaximumText = getValue(kTaskMaximum);
    m_cachedMaximumSet = true;
}

JMkOutcomeItem::JMkOutcomeItem(const JItemDescriptor& descriptor) : JItem(descriptor) {
    JMkOutcomeItem::initialise();
}

void JMkOutcomeItem::initialise() {
    clearBits(kOutcomeFlags, kOutcomeRunTimeBits);
}

// Picks the subclass from the descriptor's kind. Any other kind, preference descriptors included,
// gets a plain JItem.
std::unique_ptr<JItem> createMarkbookItem(const JItemDescriptor& descriptor) {
    switch (descriptor.kind()) {
        case kKindStudent:
            return std::make_unique<JMkStudentItem>(descriptor);
        case kKindClass:
            return std::make_unique<JMkClassItem>(descriptor);
        case kKindTask:
            return std::make_unique<JMkTaskItem>(descriptor);
        case kKindOutcome:
            return std::make_unique<JMkOutcomeItem>(descriptor);
        default:
            return std::make_unique<JItem>(descriptor);
    }
}

// ---- placeholders ----

std::unique_ptr<JMkStudentItem> createUnknownStudent(const JItemDescriptor& studentDescriptor) {
    // Placeholder items carry kPlaceholderKey and a message text as their name. They are returned
    // to the caller and put in no list here.
    auto item = std::make_unique<JMkStudentItem>(studentDescriptor);
    item->setInt(kStudentKey, kPlaceholderKey);
    item->set(kStudentName, message(kMsgUnknownStudent));
    return item;
}

std::unique_ptr<JMkTaskItem> createUnknownTask(const JItemDescriptor& taskDescriptor) {
    auto item = std::make_unique<JMkTaskItem>(taskDescriptor);
    item->setInt(kTaskKey, kPlaceholderKey);
    item->set(kTaskName, message(kMsgUnknownTask));
    return item;
}

// The teacher name fields are set to empty, replacing the descriptor's defaults for them.
std::unique_ptr<JMkClassItem> createAllStudentsClass(const JItemDescriptor& classDescriptor) {
    auto item = std::make_unique<JMkClassItem>(classDescriptor);
    item->setInt(kClassKey, kPlaceholderKey);
    item->set(kClassName, message(kMsgAllStudents));
    item->set(kClassTeacherGiven, std::string());
    item->set(kClassTeacherFamily, std::string());
    return item;
}

// ---- entity descriptors ----

std::unique_ptr<JItemDescriptor> createStudentDescriptor() {
    // Row order here is the field index order. The kMaxTasks unnamed kFlagText15 rows sit between
    // "Reserved D" and "IEOL".
    Fields f;
    f.add("Key", kFlagKey, "0")
        .add("Name", 0x19103F, "Student New")
        .add("CreateID", kFlagHiddenInt, "0")
        .add("Family", kFlagNameComponent31, "Student")
        .add("Given", kFlagNameComponent31, "New")
        .add("Preferred", kFlagText31)
        .add("ID", kFlagText31)
        .add("Note", kFlagText255)
        .add("Comment", kFlagText1023)
        .add("Rank", kFlagText15)
        .add("Flags", kFlagFlagsField, "0")
        .add("ClassKey", 0x20082000, "0")
        .add("Str A", kFlagHiddenText)
        .add("Int A", kFlagHiddenInt, "0")
        .add("Reserved A", kFlagHiddenText)
        .add("Reserved B", kFlagHiddenText)
        .add("Reserved C", kFlagHiddenInt, "0")
        .add("Reserved D", kFlagHiddenInt, "0")
        .repeat(kMaxTasks, kFlagText15, {})
        .add("IEOL", kFlagText15, kEOL);
    // The descriptor's name is message text; its kind decides which subclass createMarkbookItem
    // makes.
    return f.make(message(18061), kKindStudent);
}

std::unique_ptr<JItemDescriptor> createClassDescriptor() {
    Fields f;
    f.add("Key", kFlagKey, "0")
        .add("Name", 0x11101F, "Class Name")
        .add("CreateID", kFlagHiddenInt, "0")
        .add("Given", kFlagText31, "Teacher Given")
        .add("Family", kFlagText31, "Teacher Family")
        .add("Course", kFlagText63)
        .add("Note", kFlagText255)
        .add("Year", kFlagHiddenInt, "0")
        .add("Flags", kFlagFlagsField, "0")
        .add("Sequence", kFlagHiddenInt, "0")
        .add("IKey", kFlagHiddenInt, "-1")
        .add("Reserved A", kFlagHiddenText)
        .add("Reserved B", kFlagHiddenText)
        .add("Reserved C", kFlagHiddenInt, "0")
        .add("Reserved D", kFlagHiddenInt, "0")
        .add("IEOL", kFlagText15, kEOL);
    return f.make(message(18062), kKindClass);
}

std::unique_ptr<JItemDescriptor> createTaskDescriptor() {
    Fields f;
    f.add("Key", kFlagKey, "0")
        .add("Name", 0x11101F, "Task name")
        .add("CreateID", kFlagHiddenInt, "0")
        .add("Maximum", kFlagText31, "100")
        .add("Note", kFlagText255)
        .add("Flags", kFlagFlagsField, "0")
        .add("Calculation Type", kFlagHiddenInt, "0")
        .add("Calculation Args", kFlagText1023)
        .add("Decimal Places", kFlagHiddenInt, "0")
        .add("Sequence", kFlagHiddenInt, "0");
    // Each loop appends its named rows in the order listed. The first loop adds empty text rows
    // and the second adds hidden Int rows defaulting to "0".
    for (const char* name : {"IMean", "ISD", "ILow", "IHigh", "IMedian"}) {
        f.add(name, kFlagText15);
    }
    for (const char* name : {"IPresent", "IAbsent", "IFemale", "IMale"}) {
        f.add(name, kFlagHiddenInt, "0");
    }
    f.add("IKey", kFlagHiddenInt, "-1")
        .add("ICalcEngine", 0x8300A, "0")
        .add("Reserved A", kFlagHiddenText)
        .add("Reserved B", kFlagHiddenText)
        .add("Reserved C", kFlagHiddenInt, "0")
        .add("Reserved D", kFlagHiddenInt, "0")
        .add("IEOL", kFlagText15, kEOL);
    return f.make(message(18063), kKindTask);
}

std::unique_ptr<JItemDescriptor> createOutcomeDescriptor() {
    Fields f;
    f.add("Key", kFlagKey, "0")
        .add("Name", 0x11101F, "Outcome")
        .add("CreateID", kFlagHiddenInt, "0")
        .add("Code", kFlagText31)
        .add("Description", kFlagText1023, "Description")
        .add("Note", kFlagText255)
        .add("Flags", kFlagFlagsField, "0")
        .add("Sequence", kFlagHiddenInt, "0")
        .add("Reserved A", kFlagHiddenText)
        .add("Reserved B", kFlagHiddenText)
        .add("Reserved C", kFlagHiddenInt, "0")
        .add("Reserved D", kFlagHiddenInt, "0")
        .repeat(kMaxTasks, kFlagInt, "0")
        .add("IEOL", kFlagText15, kEOL);
    return f.make(message(18064), kKindOutcome);
}

// ---- preference descriptors and items ----

bool hasOwnPreferenceDescriptor(int key) {
    // True for exactly the eight keys that createPreferenceDescriptor builds a layout for. Every
    // other key uses the generic descriptor.
    switch (key) {
        case kPrefAppearance:
        case kPrefMethods:
        case kPrefRange:
        case kPrefStandardise:
        case kPrefFolders:
        case kPrefCourse:
        case kPrefAdvanced:
        case kPrefClassRoll:
            return true;
        default:
            return false;
    }
}

// Keys with their own descriptor take their name from a message. The list items use fixed literal
// names, and any other key gives an empty string.
std::string preferenceItemName(int key) {
    switch (key) {
        case kPrefAppearance:
            return message(18125);
        case kPrefMethods:
            return message(18126);
        case kPrefRange:
            return message(18127);
        case kPrefStandardise:
            return message(18128);
        case kPrefGrades:
            return "Grades";
        case kPrefGradeCutoffs:
            return "Grade Cutoffs";
        case kPrefGradePercents:
            return "Grade Percents";
        case kPrefFolders:
            return message(18129);
        case kPrefCourse:
            return message(18130);
        case kPrefAdvanced:
            return message(18131);
        case kPrefClassRoll:
            return message(18132);
        case kPrefDescriptors:
            return "Descriptors";
        case kPrefDescriptorCutoffs:
            return "Descriptor Cutoffs";
        default:
            return {};
    }
}

// Returns null for keys without a case here. The argument is copied once, so the four Folders text
// fields all default to the same folder text.
std::unique_ptr<JItemDescriptor> createPreferenceDescriptor(int key,
                                                            std::string_view defaultFolder) {
    const std::string folder(defaultFolder);
    std::unique_ptr<JItemDescriptor> d;
    switch (key) {
        case kPrefAppearance:
            d = makePreferenceDescriptor(
                18125, kAppearanceDefaultFlags,
                {shown(18083, "16"), shown(18084, "8"), shown(18085, "2"), shown(18086, "10"),
                 shown(18087, message(18088)), PrefField{}, PrefField{},
                 PrefField{message(12228), {}, false, 255}});
            // The mask has six set bits, as many as the names given. The Methods and Advanced
            // masks below likewise have eight set bits for eight names.
            d->setFlagNames(0x3F, messages({18077, 18078, 18079, 18080, 18081, 18082}));
            break;
        case kPrefMethods:
            d = makePreferenceDescriptor(
                18126, 0,
                {PrefField{}, PrefField{},
                 PrefField{{}, std::to_string(kDefaultAdministratorNumber)}, PrefField{},
                 PrefField{}, PrefField{}, PrefField{}, PrefField{}});
            d->setFlagNames(0xFF,
                            messages({18089, 18090, 18091, 18092, 18093, 18094, 18095, 18096}));
            break;
        case kPrefRange:
            d = makePreferenceDescriptor(
                18127, 0,
                {PrefField{}, PrefField{}, PrefField{}, PrefField{}, shown(18097, "10.0"),
                 shown(18098, "90.0"), PrefField{}, PrefField{}});
            break;
        case kPrefStandardise:
            d = makePreferenceDescriptor(
                18128, 0,
                {PrefField{}, PrefField{}, PrefField{}, PrefField{}, shown(14372, "60.0"),
                 shown(14373, "12.5"), PrefField{}, PrefField{}});
            break;
        case kPrefFolders:
            d = makePreferenceDescriptor(
                18129, kFoldersPromptForFolder,
                {PrefField{}, PrefField{}, PrefField{}, PrefField{}, shown(18103, folder),
                 shown(18104, folder), shown(18048, folder), shown(18105, folder)});
            d->setFlagNames(kFoldersPromptForFolder, messages({18102}));
            break;
        case kPrefCourse:
            d = makePreferenceDescriptor(
                18130, 0,
                {PrefField{}, PrefField{}, PrefField{}, PrefField{}, shown(12233, message(18106)),
                 shown(12232, message(18107)), PrefField{}, PrefField{}});
            break;
        case kPrefAdvanced:
            d = makePreferenceDescriptor(
                18131, kAdvancedDefaultFlags,
                {shown(18116, "60"), PrefField{}, shown(18117, "500"), shown(18118, "100"),
                 PrefField{}, PrefField{}, PrefField{}, PrefField{}});
            d->setFlagNames(0x1BF,
                            messages({18108, 18109, 18110, 18111, 18112, 18113, 18114, 18115}));
            break;
        case kPrefClassRoll:
            // The sixth slot, the second Str field, is shown under the key caption with a width of
            // 255.
            d = makePreferenceDescriptor(
                18132, 0,
                {shown(18119, "10"), shown(18120, "5"), PrefField{}, shown(18121, "0"),
                 shown(18122, message(18123)), PrefField{message(kMsgKey), {}, true, 255},
                 PrefField{}, PrefField{}});
            break;
        default:
            break;
    }
    return d;
}

MarkbookDescriptors::MarkbookDescriptors(std::string_view defaultFolder,
                                         const JItemDescriptor* genericPreference)
    : m_defaultFolder(defaultFolder),
      m_student(createStudentDescriptor()),
      m_class(createClassDescriptor()),
      m_task(createTaskDescriptor()),
      m_outcome(createOutcomeDescriptor()),
      m_generic(genericPreference) {
    // Fills slots 1 to kPreferenceItemCount, so slot 0 stays empty. Keys that
    // createPreferenceDescriptor does not handle hold null.
    for (int key = 1; key <= kPreferenceItemCount; ++key) {
        m_own[static_cast<std::size_t>(key)] = createPreferenceDescriptor(key, defaultFolder);
    }
}

MarkbookDescriptors::~MarkbookDescriptors() = default;

// Out-of-range keys give null instead of indexing past the array.
const JItemDescriptor* MarkbookDescriptors::ownPreference(int key) const {
    if (key < 1 || key > kPreferenceItemCount) {
        return nullptr;
    }
    return m_own[static_cast<std::size_t>(key)].get();
}

const JItemDescriptor* MarkbookDescriptors::preference(int key) const {
    const JItemDescriptor* own = ownPreference(key);
    // Falls back to the generic descriptor, so this can still return null when the generic pointer
    // passed in was null.
    return own != nullptr ? own : m_generic;
}

IdentitySource defaultIdentitySource() {
    // One engine is seeded once from random_device. Every copy of the returned function shares it
    // through the shared_ptr, and each call draws uniformly from 0 to kMaxMarkbookIdentity
    // inclusive.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine]() {
        std::uniform_int_distribution<int32_t> pick(0, kMaxMarkbookIdentity);
        return pick(*engine);
    };
}

namespace {

// Default Str A of the five list items that use the generic descriptor.
std::string listDefault(int key) {
    // Unknown keys, including the eight with their own descriptor, give an empty string.
    switch (key) {
        case kPrefGrades:
            return message(18099);
        case kPrefGradeCutoffs:
        case kPrefDescriptorCutoffs:
            return message(18100);
        case kPrefGradePercents:
            return message(18101);
        case kPrefDescriptors:
            return message(18124);
        default:
            return {};
    }
}

}  // namespace

std::unique_ptr<JItem> createPreferenceItem(int key, const MarkbookDescriptors& descriptors,
                                            const JPreferenceList* userDefaults,
                                            const IdentitySource& identity) {
    const JItemDescriptor* descriptor = descriptors.preference(key);
    // The range test is needed as well as the null test, because preference() returns the generic
    // descriptor for out-of-range keys. For example, key 0 gets a non-null descriptor and is
    // rejected only here.
    if (descriptor == nullptr || key < 1 || key > kPreferenceItemCount) {
        return nullptr;
    }
    auto item = std::make_unique<JItem>(*descriptor);
    item->setInt(kPrefKey, key);
    item->set(kPrefName, preferenceItemName(key));
    // Only items on the generic descriptor are given a Str A from listDefault.
    if (!hasOwnPreferenceDescriptor(key)) {
        item->set(kPrefStrA, listDefault(key));
    }
    // The identity is drawn only for Methods and only when a source is callable; otherwise it is
    // 0. It is written both before and after applySaved, so saved defaults cannot replace it.
    const int32_t fresh = key == kPrefMethods && identity ? identity() : 0;
    if (key == kPrefMethods) {
        item->setInt(kMethodIdentity, fresh);
    }
    // Clamping runs only when saved values were actually applied and the item is Appearance.
    if (userDefaults != nullptr && userDefaults->applySaved(*item) && key == kPrefAppearance) {
        // A preference file edited by hand (or by another program) must not give every new
        // markbook an unreadable grid.
        const auto clampInt = [&item](int field, int32_t low, int32_t high) {
            item->setInt(field, std::clamp(item->getInt(field), low, high));
        };
        clampInt(kPrefIntA, 1, kAppearanceMaxColumnChars);
        clampInt(kPrefIntB, 1, kAppearanceMaxColumnChars);
        // A non-positive height is first replaced by the default. Otherwise the clamp would raise
        // 0 to 1 instead of restoring the usual height.
        if (item->getInt(kPrefIntC) <= 0) item->setInt(kPrefIntC, kAppearanceDefaultNameHeight);
        clampInt(kPrefIntC, 1, kAppearanceMaxNameHeight);
        clampInt(kPrefIntD, kAppearanceMinFontSize, kAppearanceMaxFontSize);
    }
    // This runs whether or not saved defaults applied, so a new Methods item always starts with
    // counter 0, the fresh identity, the default administrator number and the
    // kMethodCreationClearedBits flags cleared.
    if (key == kPrefMethods) {
        // Saved defaults must not carry another markbook's counter, identity or protection.
        item->setInt(kMethodCreateIDCounter, 0);
        item->setInt(kMethodIdentity, fresh);
        item->setInt(kMethodAdministrator, kDefaultAdministratorNumber);
        item->clearBits(kPrefFlags, kMethodCreationClearedBits);
    }
    return item;
}

// Corrects an item already read in, keyed by its own key. For Appearance, a non-positive name
// height goes back to the default. For Folders, a Str D of exactly three characters whose first is
// 'A' or 'C', such as "Cab", is replaced by defaultFolder, while "Cabc" is kept.
void repairReadPreference(JItem& item, std::string_view defaultFolder) {
    switch (item.key()) {
        case kPrefAppearance:
            if (item.getInt(kPrefIntC) <= 0) {
                item.setInt(kPrefIntC, kAppearanceDefaultNameHeight);
            }
            break;
        case kPrefFolders: {
            const std::string& report = item.getValue(kPrefStrD);
            if (report.size() == 3 && (report[0] == 'A' || report[0] == 'C')) {
                item.set(kPrefStrD, std::string(defaultFolder));
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace qo
