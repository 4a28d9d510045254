/*
 * Picks a 12-point tab label font whose weight alone marks the selection.
 */
#include "views/EditorTabArt.h"

wxFont EditorTabFont(bool selected)
{
    return wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, selected ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_LIGHT,
                  false, wxEmptyString);
}
