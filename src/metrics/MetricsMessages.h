#pragma once

#include "i18n/Messages.h"

// The endpoint's texts (750..759). They belong in i18n/Messages.h, where the catalogue and the
// language files find them; kept here until they move there.
namespace MetricsMsgs {
inline constexpr MessageText ListenBadValue{
    750, "Метрики: неверный адрес '%1': нужен IPv4-адрес и порт, например 127.0.0.1:9788"};
inline constexpr MessageText ListenNoIpv6{
    751, "Метрики: IPv6-адрес '%1' не поддерживается: библиотека civetweb собрана без IPv6"};
inline constexpr MessageText ListenFailed{752, "Метрики: не удаётся слушать %1: %2"};
} // namespace MetricsMsgs
