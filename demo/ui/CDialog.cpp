#include "CDialog.h"

#include "app/CMainFrame.h"

int CDialog::DoModal(CMainFrame& owner)
{
    return owner.RunModalLoop(*this);
}

void CDialog::Open()
{
    m_open = true;
    m_result = 0;
}

void CDialog::EndDialog(int result)
{
    m_open = false;
    m_result = result;
}
