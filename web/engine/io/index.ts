// Cargo tables: CSV export and template, CSV and Excel import.
export * from './cargoCsv'
export * from './cargoRows'
export * from './cargoTable'
export * from './messages'
