#pragma once

// Ids of the registrar's dialog resource.
#define IDD_PLATFORMS 101
#define IDC_PLATFORM_LIST 1000
