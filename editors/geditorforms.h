#pragma once

// Makes the page views open the editors' forms instead of their stand-ins.
class GEditorForms
{
public:
    static void Register();
};
