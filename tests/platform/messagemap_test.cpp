/*
 * Checks how CCmdTarget finds handlers through message maps. Two classes form a chain, and their
 * handlers write to one shared list of calls, so a test sees both which handler ran and in what
 * order. OnCmdMsg searches the derived map first, then the base map, and returns FALSE if neither
 * has an entry for the id and code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxwin.h"

namespace {

// Notification codes are negative numbers held in an unsigned type.
constexpr UINT kNmClick = static_cast<UINT>(-2);

class CBaseTarget : public CCmdTarget {
public:
    std::vector<std::string> calls;

protected:
    void OnBaseOnly() { calls.push_back("base-only"); }
    void OnOverridden() { calls.push_back("base-overridden"); }
    DECLARE_MESSAGE_MAP()
};

// Id 200 is in both maps, so the string recorded tells which one won.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(100, OnBaseOnly)
ON_COMMAND(200, OnOverridden)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
protected:
    void OnDerived() { calls.push_back("derived"); }
    void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
    void OnClick(NMHDR* header, LRESULT* result) {
        calls.push_back("click from " + std::to_string(header->idFrom));
        *result = 42;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_COMMAND(200, OnDerived)
ON_COMMAND_RANGE(300, 305, OnRange)
ON_NOTIFY(kNmClick, 400, OnClick)
END_MESSAGE_MAP()

TEST(MessageMap, CommandsRouteFromTheMostDerivedMapDown) {
    CDerivedTarget target;
    // Called through the base type, so the object's own map must be found by virtual dispatch.
    CCmdTarget& asBase = target;
    EXPECT_TRUE(asBase.OnCmdMsg(200, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(asBase.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(asBase.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(asBase.OnCmdMsg(305, CN_COMMAND, nullptr, nullptr));
    // Both ends of the range 300 to 305 are included, so 306 is the first id outside it.
    EXPECT_FALSE(asBase.OnCmdMsg(306, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(asBase.OnCmdMsg(400, CN_COMMAND, nullptr, nullptr)) << "400 only has a notification handler";
    EXPECT_EQ(target.calls, (std::vector<std::string>{"derived", "base-only", "range 300", "range 305"}));
}

TEST(MessageMap, BaseClassAloneUsesItsOwnMap) {
    CBaseTarget target;
    EXPECT_TRUE(target.OnCmdMsg(200, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(target.calls, std::vector<std::string>{"base-overridden"});
}

TEST(MessageMap, NotificationsReachTheirHandlerWithHeaderAndResult) {
    CDerivedTarget target;
    NMHDR header{nullptr, 400, kNmClick};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    // The code argument packs two words: the notification code in the low one, WM_NOTIFY in the
    // high one. For -2 the low word is 0xFFFE.
    EXPECT_TRUE(target.OnCmdMsg(400, int(MAKELONG(WORD(kNmClick), WM_NOTIFY)), &notify, nullptr));
    EXPECT_EQ(result, 42);
    // The header still says 400, so it is the id argument that decides the match.
    EXPECT_FALSE(target.OnCmdMsg(401, int(MAKELONG(WORD(kNmClick), WM_NOTIFY)), &notify, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(400, int(MAKELONG(WORD(-16), WM_NOTIFY)), &notify, nullptr))
        << "another notification code";
    EXPECT_EQ(target.calls, std::vector<std::string>{"click from 400"});
}

}  // namespace
