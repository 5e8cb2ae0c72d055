#pragma once

// The two looks of a circular indicator lamp (a 16 x 16 circle with a 1-pixel
// border), shared by the line indicators, the connection lamp and the legend.
// Kept byte for byte as the product has always shipped them.
namespace LampStyle {
inline constexpr char lit[] = "min-width: 16px; min-height: 16px;max-width:16px; max-height: 16px;"
                              "border-radius: 8px;  border:1px solid green;background:rgb(0,255,0)";
inline constexpr char unlit[] = "min-width: 16px; min-height: 16px;max-width:16px; max-height: 16px;"
                                "border-radius: 8px;  border:1px solid grey;background:rgb(152,152,152)";
} // namespace LampStyle
