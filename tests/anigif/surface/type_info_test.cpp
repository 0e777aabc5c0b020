// The type information a designer reads, held against the control it
// describes: every property listed is the control's, with the type, access,
// default, change notice and stored key the control really has; every method
// takes the arguments and gives the result listed; every event has the listed
// arguments and is raised under its name. The names are the interface's own
// identifiers (the bindings below spell them once, as code).
#include "anigif/surface/type_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/net/soup_download_service.h"
#include "platform/picture/picture.h"
#include "platform/store/property_bag.h"
#include "surface_gifs.h"
#include "tests/support/control_rig.h"
#include "tests/support/local_http_server.h"

namespace anigif::surfacetest {
namespace {

using testsupport::ControlRig;

// ---- The interface's types, in the words of the type information ----

template <typename T>
std::string TypeName() {
  // The branch is chosen at compile time by exact type, so const and references must be stripped
  // before the call. ArgumentType and Bind do this.
  if constexpr (std::is_same_v<T, void>) {
    return "none";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return "16-bit";
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return "32-bit";
  } else if constexpr (std::is_same_v<T, float>) {
    return "float";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<T, picture::PicturePtr>) {
    return "picture object";
  } else if constexpr (std::is_same_v<T, vb::ByteArray> || std::is_same_v<T, vb::LongArray>) {
    return "array";
  } else {
    // The condition depends on T, so it fails only when the template is used with a type not
    // handled above. A plain false could be rejected even without such a use.
    static_assert(!sizeof(T), "a type the type information has no word for");
  }
}

// A parameter as the information describes it; a method's by-value
// arguments go without ", by value", an event's with it.
template <typename P>
std::string ArgumentType(bool sayByValue) {
  // Only a reference through which the callee can change the caller's variable counts. bool& gives
  // "boolean, by reference", while const std::string& is treated like a value and gives "text, by
  // value" for an event.
  constexpr bool byReference =
      std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  return TypeName<std::remove_cvref_t<P>>() + (byReference  ? ", by reference"
                                               : sayByValue ? ", by value"
                                                            : "");
}

// A function's type turned into words, so that it can be compared with the text of the type
// information.
struct Signature {
  std::string result;
  std::vector<std::string> arguments;  // their types
};

// Deduces the result and the parameters from a pointer to a member function. The pattern has no
// const, so it matches only non-const members.
template <typename R, typename C, typename... P>
Signature SignatureOf(R (C::*)(P...), bool sayByValue) {
  (void)sayByValue;  // unused without parameters
  return {TypeName<R>(), {ArgumentType<P>(sayByValue)...}};
}

// "Name: type; Name: type" or "Name, Name" (names without types): the type of
// each argument, empty where none is given.
std::vector<std::string> ListedArgumentTypes(std::string_view text) {
  std::vector<std::string> types;
  while (!text.empty()) {
    // The last piece has no separator after it, so the search finds nothing and the piece runs to
    // the end of the text.
    const size_t end = std::min(text.find("; "), text.size());
    const std::string_view piece = text.substr(0, end);
    const size_t colon = piece.find(": ");
    if (colon != std::string_view::npos) {
      // Takes everything after the colon, commas included, so "Cancel: boolean, by reference"
      // gives the one type "boolean, by reference".
      types.emplace_back(piece.substr(colon + 2));
    } else {
      // Without a colon the piece is a list of names, and each adds an empty type. For "X, Y" the
      // first comma is at 1, so the next name starts at 3. No further comma is found, the end at 4
      // is used, and the position becomes 6, which ends the loop after two entries.
      for (size_t at = 0; at <= piece.size();) {
        const size_t comma = std::min(piece.find(", ", at), piece.size());
        types.emplace_back();
        at = comma + 2;
      }
    }
    // Removing more than the view holds is undefined, and after the last piece the end plus 2 lies
    // beyond it, hence the limit.
    text.remove_prefix(std::min(end + 2, text.size()));
  }
  return types;
}

void ExpectArgumentsAsListed(std::string_view listed, const Signature& real) {
  const std::vector<std::string> types = ListedArgumentTypes(listed);
  // Stops this helper before the loop can index past the shorter list. The calling test still goes
  // on.
  ASSERT_EQ(types.size(), real.arguments.size()) << "the arguments listed: " << listed;
  for (size_t i = 0; i < types.size(); ++i) {
    // An argument listed by name alone counts towards the number but has no type to compare.
    if (!types[i].empty()) {
      EXPECT_EQ(types[i], real.arguments[i]) << "argument " << i + 1;
    }
  }
}

// The binding of that name, if any.
template <typename Binding>
const Binding* Named(const std::vector<Binding>& bindings, std::string_view name) {
  for (const Binding& b : bindings) {
    // The result points into the vector passed in, so it must not be used after that vector is
    // gone or has grown.
    if (b.name == name) return &b;
  }
  return nullptr;
}

// ---- Properties ----

picture::PicturePtr APicture() {
  const std::vector<uint8_t> bytes = SolidGif(8, 6, 2);
  return picture::LoadPicture(bytes.data(), bytes.size());
}

template <typename T>
std::string AsText(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_same_v<T, picture::PicturePtr>) {
    // Says only whether there is a picture, so replacing one picture with another would read as no
    // change.
    return v ? "a picture" : "none";
  } else {
    return std::to_string(v);
  }
}

// Hides the getter's and setter's differing types behind functions that work with text, so that
// all properties fit in one list and go through the same checks.
struct PropertyBinding {
  std::string_view name;
  std::string type;  // of the getter
  bool hasSetter = false;
  std::function<std::string(ucAniGIF&)> read;
  // Writes a value the setter accepts other than the initial one.
  std::function<void(ucAniGIF&)> writeOther;
};

template <typename Get, typename Set, typename T>
PropertyBinding Bind(std::string_view name, Get get, Set set, bool hasSetter, T other) {
  using Value = std::remove_cvref_t<std::invoke_result_t<Get, ucAniGIF&>>;
  // Stops the build when the sample value and the getter disagree, which is why the list below
  // writes int32_t{0} with its type spelled out.
  static_assert(std::is_same_v<Value, T>, "the other value has the getter's type");
  // The functions outlive this call, so they hold their own copies of the getter, the setter and
  // the value.
  return {name, TypeName<Value>(), hasSetter, [get](ucAniGIF& c) { return AsText(get(c)); },
          [set, other](ucAniGIF& c) { set(c, other); }};
}

// The getter, and the setter where the control has one taking the getter's type.
#define PROPERTY(Name, other)                             \
  Bind(                                                   \
      #Name, [](ucAniGIF& c) { return c.Name(); },        \
      [](ucAniGIF& c, const auto& v) {                    \
        if constexpr (requires { c.Name(v); }) c.Name(v); \
      },                                                  \
      [](const auto& v) {                                 \
        return requires(ucAniGIF & c) {                   \
          c.Name(v);                                      \
        };                                                \
      }(other),                                           \
      other)

// Each sample must differ from the property's initial value in design mode, or the write could not
// be seen. Where there is no setter, the sample only supplies the type and is never written.
std::vector<PropertyBinding> Properties() {
  return {
      PROPERTY(AnimatedGIF, APicture()),
      PROPERTY(CurrentFrame, int32_t{0}),
      PROPERTY(Enabled, false),
      PROPERTY(FrameCount, int32_t{5}),
      PROPERTY(ActualWidth, int32_t{0}),
      PROPERTY(ActualHeight, int32_t{0}),
      PROPERTY(Stretch, int32_t{2}),
      PROPERTY(MinFrameDelay, int32_t{100}),
      PROPERTY(Loops, int32_t{3}),
      PROPERTY(LoopsRemaining, int32_t{0}),
      PROPERTY(Mirrored, int32_t{1}),
      PROPERTY(Action, int32_t{1}),
      PROPERTY(DelayAnimation, int32_t{0}),
      PROPERTY(MouseIcon, APicture()),
      PROPERTY(MousePointer, int32_t{2}),
      PROPERTY(OffsetX, int32_t{5}),
      PROPERTY(OffsetY, int32_t{5}),
      PROPERTY(SolidBkgColor, int32_t{0x123456}),
      PROPERTY(SolidBkgColorUsed, true),
      PROPERTY(SteppedDelay, int32_t{100}),
  };
}

// The keys whose stored values differ between the two stores.
std::set<std::string> ChangedKeys(const store::PropertyBag& before,
                                  const store::PropertyBag& after) {
  // Keys are gathered from both stores, because a property may be present in only one of them.
  std::set<std::string> keys, changed;
  for (const std::string& k : before.Keys()) keys.insert(k);
  for (const std::string& k : after.Keys()) keys.insert(k);
  for (const std::string& k : keys) {
    // Presence is compared first, since a missing key is read as Empty and could not be told from
    // a stored Empty by its value alone.
    if (before.Contains(k) != after.Contains(k) ||
        !store::ValuesEqual(before.ReadProperty(k, store::Empty{}),
                            after.ReadProperty(k, store::Empty{}))) {
      changed.insert(k);
    }
  }
  return changed;
}

TEST(TypeInformation, EveryPropertyIsTheControlsAsListed) {
  const std::vector<PropertyBinding> bindings = Properties();
  // Equal counts, a binding for each row and the uniqueness test below together mean that both
  // lists name the same properties.
  ASSERT_EQ(PropertyTable().size(), bindings.size()) << "a property listed twice or not at all";
  for (const PropertyInfo& p : PropertyTable()) {
    SCOPED_TRACE(std::string(p.Name));
    const PropertyBinding* b = Named(bindings, p.Name);
    ASSERT_NE(b, nullptr) << "no such property on the control";
    // Only the start has to match, so the listed type may go on with further detail after the word
    // itself.
    EXPECT_TRUE(p.Type.starts_with(b->type))
        << "listed as " << p.Type << ", the getter gives " << b->type;

    const bool readOnly = p.Access == "read";
    const bool writesIgnored = p.Access.find("writing is accepted and ignored") != p.Access.npos;
    ASSERT_TRUE(p.Access.starts_with("read")) << p.Access;
    // Anything other than plain "read" must have a setter, including the properties whose writes
    // are ignored.
    EXPECT_EQ(b->hasSetter, !readOnly) << p.Access;

    // Designers see the values of a control in design mode.
    ControlRig rig(100, 80);
    // A new rig for each property keeps one property's write from changing the initial value of
    // the next.
    rig.host.SetUserMode(false);
    const std::string initial = b->read(rig.c());
    // The listed default may carry a remark after a semicolon, which is cut off here. Without a
    // semicolon the whole text is compared.
    EXPECT_EQ(p.Default.substr(0, p.Default.find(';')), initial);
    if (readOnly) continue;

    store::PropertyBag before;
    // Taken before the write, so that comparing the two stores shows exactly which keys the write
    // affected.
    rig.c().OnWriteProperties(before);
    rig.host.ClearChangeNotices();
    b->writeOther(rig.c());
    const std::vector<std::string>& notices = rig.host.ChangeNotices();
    store::PropertyBag after;
    rig.c().OnWriteProperties(after);
    const std::set<std::string> changed = ChangedKeys(before, after);

    if (writesIgnored) {
      EXPECT_EQ(b->read(rig.c()), initial);
      EXPECT_TRUE(notices.empty());
      EXPECT_TRUE(changed.empty());
      continue;
    }
    // Only properties listed as exactly "read, write" are required to read differently afterwards.
    // Any other access text skips this check.
    if (p.Access == "read, write") {
      EXPECT_NE(b->read(rig.c()), initial) << "the write did not hold";
    }
    if (p.ChangeNotice.empty()) {
      EXPECT_TRUE(notices.empty()) << "notices: " << ::testing::PrintToString(notices);
    } else {
      // The listed notice only has to be among those sent, so a write may cause others as well.
      EXPECT_TRUE(std::find(notices.begin(), notices.end(), p.ChangeNotice) != notices.end())
          << "no notice " << p.ChangeNotice << " among " << ::testing::PrintToString(notices);
    }
    if (p.StoredKey.empty()) {
      EXPECT_TRUE(changed.empty()) << "stored under " << ::testing::PrintToString(changed);
    } else {
      // Stricter than the notices: the listed key must be the only one that changed.
      EXPECT_EQ(changed, std::set<std::string>{std::string(p.StoredKey)});
    }
  }
}

TEST(TypeInformation, TheNoticeOfMinFrameDelayIsDelay) {
  const PropertyInfo* p = FindProperty("MinFrameDelay");
  ASSERT_NE(p, nullptr);
  // The notice, the stored key and the setter's argument all use a name other than the property's
  // own, so none of them may be derived from it.
  EXPECT_EQ(p->ChangeNotice, "Delay");
  EXPECT_EQ(p->StoredKey, "Delay");
  EXPECT_EQ(p->SetterArgument, "Delay");
}

TEST(TypeInformation, FindPropertyTakesExactNamesOnly) {
  for (const PropertyInfo& row : PropertyTable()) {
    const PropertyInfo* p = FindProperty(row.Name);
    ASSERT_NE(p, nullptr) << row.Name;
    // Compares addresses: the lookup must return the row in the table itself and not a copy. The
    // loop variable has to be a reference for this to work.
    EXPECT_EQ(p, &row);
  }
  EXPECT_EQ(FindProperty("LoadAnimatedGIF_File"), nullptr);  // a method
  EXPECT_EQ(FindProperty("Delay"), nullptr);                 // a notice, not a property
  EXPECT_EQ(FindProperty(""), nullptr);
}

TEST(TypeInformation, EveryNameIsListedOnce) {
  // Properties and methods share one set, so a method may not reuse a property's name. Events are
  // checked in a set of their own.
  std::set<std::string_view> names;
  for (const PropertyInfo& p : PropertyTable()) EXPECT_TRUE(names.insert(p.Name).second) << p.Name;
  for (const MethodInfo& m : MethodTable()) EXPECT_TRUE(names.insert(m.Name).second) << m.Name;
  std::set<std::string_view> events;
  for (const EventInfo& e : EventTable()) EXPECT_TRUE(events.insert(e.Name).second) << e.Name;
  for (const PropertyInfo& p : PropertyTable()) EXPECT_FALSE(p.Description.empty()) << p.Name;
  for (const MethodInfo& m : MethodTable()) EXPECT_FALSE(m.Description.empty()) << m.Name;
  for (const EventInfo& e : EventTable()) EXPECT_FALSE(e.Description.empty()) << e.Name;
}

// ---- Methods ----

struct MethodBinding {
  std::string_view name;
  Signature signature;
};

// Makes both the text and the member pointer from one spelling, so renaming the method on the
// control breaks the build here instead of leaving a stale name.
#define METHOD(Name)                           \
  MethodBinding {                              \
#Name, SignatureOf(&ucAniGIF::Name, false) \
  }

TEST(TypeInformation, EveryMethodTakesAndGivesWhatIsListed) {
  const std::vector<MethodBinding> bindings = {
      METHOD(LoadAnimatedGIF_File),
      METHOD(LoadAnimatedGIF_Remote),
      METHOD(LoadAnimatedGIF_Array),
      METHOD(GetPalette),
      METHOD(SetPalette),
      METHOD(Refresh),
      METHOD(CacheColorTables),
      METHOD(RestoreColorTables),
  };
  ASSERT_EQ(MethodTable().size(), bindings.size()) << "a method listed twice or not at all";
  for (const MethodInfo& m : MethodTable()) {
    SCOPED_TRACE(std::string(m.Name));
    const MethodBinding* b = Named(bindings, m.Name);
    ASSERT_NE(b, nullptr) << "no such method on the control";
    EXPECT_EQ(m.Result, b->signature.result);
    // The result above must match in full, whereas an argument is compared by type only where the
    // listing gives one.
    ExpectArgumentsAsListed(m.Arguments, b->signature);
  }
}

// ---- Events ----

constexpr int kWaitMs = 10000;

// Makes the control of a fresh rig at run time raise the event.
using Raise = std::function<void(ControlRig&)>;

struct EventBinding {
  std::string_view name;
  Signature signature;
  Raise raise;
};

// Asks for ", by value" to be spelled out, unlike METHOD. Braces do not protect commas in a macro
// argument, so a comma outside parentheses in the raise function would split it.
#define EVENT(Name, raise)                                 \
  EventBinding {                                           \
#Name, SignatureOf(&ucAniGIFEvents::Name, true), raise \
  }

void LoadRemote(ControlRig& rig, const std::string& url) {
  // Lives only for this call, so the host must let go of it before the function ends.
  net::SoupDownloadService service;
  rig.host.SetDownloadService(&service);
  rig.c().LoadAnimatedGIF_Remote(url);
  // Must not be an ASSERT: on a timeout that would return early and leave the host pointing at the
  // destroyed service.
  EXPECT_TRUE(net::PumpUntil([&] { return rig.log.RemoteOutcome(); }, kWaitMs));
  rig.host.SetDownloadService(nullptr);
}

TEST(TypeInformation, EveryEventIsRaisedUnderItsNameWithTheListedArguments) {
  // Declared before the bindings because one of their functions refers to it. It has to keep
  // running until the last event has been raised.
  testsupport::LocalHttpServer server;
  server.Route("/a.gif", SolidGif(8, 6, 2), 200, "image/gif");
  const std::vector<EventBinding> bindings = {
      EVENT(Click, [](ControlRig& rig) { rig.host.Click(); }),
      EVENT(MouseDown, [](ControlRig& rig) { rig.host.MouseDown(1, 0, 2, 3); }),
      EVENT(MouseUp, [](ControlRig& rig) { rig.host.MouseUp(1, 0, 2, 3); }),
      EVENT(MouseMove, [](ControlRig& rig) { rig.host.MouseMove(0, 0, 2, 3); }),
      EVENT(LoopsEnded,
            [](ControlRig& rig) {
              // Inside a lambda a failed ASSERT leaves only the lambda, so the check for the
              // raised event below still runs and fails too.
              ASSERT_TRUE(rig.Load(SolidGif(8, 6, 2, 1), 0));
              // Two frames of 10 hundredths of a second make 200 ms a pass, so an animation with a
              // loop count of 1 ends well within this time.
              rig.loop.Advance(10000);
            }),
      EVENT(FrameChanged, [](ControlRig& rig) { ASSERT_TRUE(rig.Load(SolidGif(8, 6, 1))); }),
      EVENT(RemoteLoadComplete, [&](ControlRig& rig) { LoadRemote(rig, server.Url("/a.gif")); }),
      EVENT(RemoteLoadFailure,
            [](ControlRig& rig) { LoadRemote(rig, testsupport::LocalHttpServer::RefusedUrl()); }),
  };
  ASSERT_EQ(EventTable().size(), bindings.size()) << "an event listed twice or not at all";
  for (const EventInfo& e : EventTable()) {
    SCOPED_TRACE(std::string(e.Name));
    const EventBinding* b = Named(bindings, e.Name);
    ASSERT_NE(b, nullptr) << "no such event in the control's events";
    ExpectArgumentsAsListed(e.Arguments, b->signature);

    // A new rig gives an empty log, so an event raised for an earlier row cannot satisfy this one.
    ControlRig rig(100, 80);
    b->raise(rig);
    std::vector<std::string> raised;
    for (const testsupport::ControlEvent& r : rig.log.events) {
      raised.emplace_back(testsupport::EventName(r.kind));
    }
    // Other events may come along with the one wanted, so it only has to be among those logged.
    EXPECT_TRUE(std::find(raised.begin(), raised.end(), e.Name) != raised.end())
        << "raised: " << ::testing::PrintToString(raised);
  }
}

}  // namespace
}  // namespace anigif::surfacetest
