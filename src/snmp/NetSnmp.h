#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <QString>

// net-snmp's functions that the client calls, each by its own name.
#define CALLED_NETSNMP_FUNCTIONS(F)                                                                                    \
    F(init_snmp)                                                                                                       \
    F(netsnmp_ds_set_boolean)                                                                                          \
    F(netsnmp_memdup)                                                                                                  \
    F(read_objid)                                                                                                      \
    F(snmp_add_null_var)                                                                                               \
    F(snmp_build)                                                                                                      \
    F(snmp_clone_pdu)                                                                                                  \
    F(snmp_errstring)                                                                                                  \
    F(snmp_free_pdu)                                                                                                   \
    F(snmp_get_next_msgid)                                                                                             \
    F(snmp_get_next_reqid)                                                                                             \
    F(snmp_pdu_create)                                                                                                 \
    F(snmp_sess_close)                                                                                                 \
    F(snmp_sess_init)                                                                                                  \
    F(snmp_sess_open)                                                                                                  \
    F(snmp_sess_session)                                                                                               \
    F(snmp_sess_synch_response)

// net-snmp, opened by the first SNMP client rather than linked: a program with SNMP off maps
// neither it nor the OpenSSL it brings.
struct NetSnmp {
#define FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
    CALLED_NETSNMP_FUNCTIONS(FUNCTION_POINTER)
#undef FUNCTION_POINTER
};

// The library, opened and started on the first call (reading no MIB or config file); nullptr
// when it cannot be opened. init_snmp is not thread-safe: the first call must come before any
// other thread uses the library.
const NetSnmp *OpenNetSnmp();
// Why OpenNetSnmp gave nullptr; empty when it did not.
QString NetSnmpError();
