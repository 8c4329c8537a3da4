// The parameter block; see config.h.
// The write and the read-back are not built yet: Send_Config sends nothing
// and ConfigReply decodes nothing.
#include "params/config.h"

ConfigRecord ConfigData;

void Send_Config(void)
{
}

int ConfigReply(void)
{
    return 1;
}
