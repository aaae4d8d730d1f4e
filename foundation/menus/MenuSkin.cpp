/*
 * Free functions that configure the program-wide menu skin by forwarding to the single
 * CMenuSkinManager, plus the global painter pointer, which is stored without taking ownership.
 */
#include "MenuSkin.h"

#include "CMenuSkinManager.h"
#include "DrawingUtilities.h"

IMenuPainter* g_pMenuPainter = nullptr;

bool InitMenuSkin(int flags, int sideBandWidth, bool onlyBeforeXp)
{
    if (onlyBeforeXp && GetWinVersion() >= 5)
        return false;
    CMenuSkinManager& manager = CMenuSkinManager::GetInstance();
    manager.InstallHooks(HOOK_CALLWNDPROC | HOOK_CBT);
    manager.SetAppearance(flags, sideBandWidth);
    return true;
}

void SetMenuSysColor(int index, COLORREF color)
{
    // When this check fails the colour is dropped, not remembered for later.
    if (IsMenuSkinAllowed())
        CMenuSkinManager::GetInstance().ColorTable().SetColor(index, color);
}

COLORREF GetMenuSysColor(int index) { return CMenuSkinManager::GetInstance().ColorTable().GetColor(index); }

void SetMenuPainter(IMenuPainter* painter) { g_pMenuPainter = painter; }
