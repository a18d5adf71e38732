// The Windows API subset this platform provides.
#pragma once

#include "win32/wintypes.h"
#include "win32/winerror.h"
#include "win32/resources.h"
#include "win32/fileapi.h"
#include "win32/stringapi.h"
#include "win32/winuser.h"
#include "win32/wingdi.h"
#include "win32/commdlg.h"
#include "win32/winreg.h"
