// The module's ribbon buttons: found by name in the host's review category
// and bound to the module's commands.
#pragma once

#include "annotix/host_types.h"

namespace annotix {

inline constexpr const char* kReviewCategory = "Ribbon_Category_Review";
inline constexpr const char* kCommentDataPanel = "Comment_Panel_Data";
inline constexpr const char* kSummarizeButton = "Comment_Panel_Summarize";
inline constexpr const char* kSummarizePdfButton = "Comment_Panel_Summarize_PDF";
inline constexpr const char* kSummarizeCsvButton = "Comment_Panel_Summarize_CSV";

void BuildRibbon();
void BindCommandButton(RibbonPanel panel, const char* name, RibbonExecuteProc execute, RibbonEnabledProc enabled);
// What the host calls for the buttons: noexcept, see host/barrier.h.
bool IsCommandEnabled() noexcept;
void OnSummarizeCommand() noexcept;
void OnExportCsvCommand() noexcept;

}  // namespace annotix
