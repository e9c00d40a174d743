-- Every table of the shop database, dropped when it exists and created afresh.
-- Foreign-key checks stay off meanwhile, so the tables can come in alphabetical
-- order although they refer to one another.
-- Document headers carry an index on the date their register lists a period by.

SET FOREIGN_KEY_CHECKS=0;

DROP TABLE IF EXISTS `applog`;
CREATE TABLE `applog` (
  `aid`     int(10) unsigned NOT NULL AUTO_INCREMENT,
  `aname`   varchar(20)      NOT NULL DEFAULT '',
  `aver`    varchar(10)      NOT NULL DEFAULT '',
  `adate`   timestamp        NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `alog`    text             DEFAULT NULL,
  `aupdate` timestamp        NULL DEFAULT NULL,
  `h`       char(32)         DEFAULT NULL,
  PRIMARY KEY (`aid`),
  KEY `adate` (`adate`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `bank`;
CREATE TABLE `bank` (
  `idbank`     int(11)      NOT NULL AUTO_INCREMENT,
  `namabank`   varchar(30)  DEFAULT NULL,
  `alamat`     varchar(100) DEFAULT NULL,
  `telp`       varchar(20)  DEFAULT NULL,
  `keterangan` text         DEFAULT NULL,
  `tgledit`    timestamp    NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`idbank`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `barang`;
CREATE TABLE `barang` (
  `kodebarang`  varchar(20)           NOT NULL,
  `kode`        varchar(20)           NOT NULL,
  `Barcode`     varchar(50)           DEFAULT NULL,
  `nama`        varchar(50)           DEFAULT NULL,
  `memo`        text                  DEFAULT NULL,
  `grup`        enum('Barang','Jasa') DEFAULT NULL,
  `idkategori`  int(11)               DEFAULT NULL,
  `idtipe`      int(11)               DEFAULT NULL,
  `idmerk`      int(11)               DEFAULT NULL,
  `idsatuan`    int(11)               DEFAULT NULL,
  `hargapokok`  decimal(11,0)         DEFAULT NULL COMMENT 'Harga Pokok Penjualan / HPP',
  `berpajak`    tinyint(4)            DEFAULT 0,
  `multisatuan` tinyint(4)            DEFAULT 0,
  `konsinyasi`  tinyint(4)            DEFAULT 0,
  `tutup`       tinyint(4)            DEFAULT 0,
  `iduser`      int(11)               DEFAULT NULL,
  `tgledit`     timestamp             NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`kodebarang`),
  UNIQUE KEY `kode` (`kode`),
  KEY `idmerk` (`idmerk`),
  KEY `barang_fk` (`idtipe`),
  KEY `barang_fk1` (`idkategori`),
  KEY `barang_fk2` (`idsatuan`),
  KEY `Barcode` (`Barcode`),
  CONSTRAINT `barang_fk` FOREIGN KEY (`idtipe`) REFERENCES `tipe` (`idtipe`),
  CONSTRAINT `barang_fk1` FOREIGN KEY (`idkategori`) REFERENCES `kategori` (`idkategori`),
  -- A unit still used as a goods' base unit must not be deletable.
  CONSTRAINT `barang_fk2` FOREIGN KEY (`idsatuan`) REFERENCES `satuan` (`idsatuan`),
  CONSTRAINT `barang_fk3` FOREIGN KEY (`idmerk`) REFERENCES `merk` (`idmerk`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `barang_harga`;
CREATE TABLE `barang_harga` (
  `kodebarang` varchar(20)   NOT NULL,
  `idharga`    int(11)       NOT NULL,
  `hargajual`  decimal(19,4) DEFAULT NULL,
  `idsatuan`   int(11)       DEFAULT NULL,
  PRIMARY KEY (`kodebarang`, `idharga`),
  CONSTRAINT `barang_harga_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `barang_satuan`;
CREATE TABLE `barang_satuan` (
  `kodebarang`    varchar(20)   NOT NULL,
  `jumlahkonv`    decimal(19,4) DEFAULT 1.0000,
  `idsatuan_konv` int(11)       NOT NULL,
  `jumlahasli`    decimal(19,4) DEFAULT 0.0000,
  `idsatuan_asli` int(11)       NOT NULL,
  PRIMARY KEY (`kodebarang`, `idsatuan_konv`),
  CONSTRAINT `barang_satuan_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `barang_stok`;
CREATE TABLE `barang_stok` (
  `kodebarang` varchar(20) NOT NULL,
  `idgudang`   int(11)     NOT NULL,
  PRIMARY KEY (`kodebarang`, `idgudang`),
  KEY `idrak` (`idgudang`),
  KEY `kodebarang` (`kodebarang`),
  CONSTRAINT `barang_stok_fk1` FOREIGN KEY (`idgudang`) REFERENCES `gudang` (`idgudang`) ON UPDATE CASCADE,
  CONSTRAINT `barang_stok_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

-- Stock on hand per goods and warehouse, kept by the triggers on kartu_stok in the same
-- transaction as the card rows: the till and the lists read one row instead of summing a card
-- that grows by every sale. Nothing else writes it.
DROP TABLE IF EXISTS `barang_saldo`;
CREATE TABLE `barang_saldo` (
  `kodebarang` varchar(20)   NOT NULL,
  `idgudang`   int(11)       NOT NULL,
  `stok`       decimal(19,4) NOT NULL DEFAULT 0.0000,
  PRIMARY KEY (`kodebarang`, `idgudang`),
  CONSTRAINT `barang_saldo_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`)
    ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `beli`;
CREATE TABLE `beli` (
  `nofaktur`       varchar(20)   NOT NULL,
  `nonota`         varchar(30)   DEFAULT NULL,
  `tanggal`        date          DEFAULT NULL,
  `idsupplier`     int(11)       NOT NULL,
  `idkaryawan`     int(11)       DEFAULT NULL,
  `idgudang`       int(11)       DEFAULT NULL,
  `idtermin`       int(11)       DEFAULT NULL,
  `jatuhtempo`     datetime      DEFAULT NULL,
  `subtotal`       decimal(19,4) DEFAULT 0.0000,
  `diskpersen`     decimal(19,4) DEFAULT 0.0000,
  `disknominal`    decimal(19,4) DEFAULT 0.0000,
  `disknilai`      decimal(19,4) DEFAULT 0.0000,
  `diskabc`        varchar(20)   DEFAULT '0',
  `diskabcnominal` decimal(19,4) DEFAULT 0.0000,
  `pajakpersen`    decimal(19,4) DEFAULT 0.0000,
  `pajaknominal`   decimal(19,4) DEFAULT 0.0000,
  `memo`           text          DEFAULT NULL,
  `iduser`         int(11)       DEFAULT NULL,
  `tgledit`        timestamp     NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`        tinyint(4)    DEFAULT 0,
  `pembayaran`     tinyint(4)    DEFAULT 0,
  `retur`          tinyint(4)    DEFAULT 0,
  PRIMARY KEY (`nofaktur`),
  KEY `idsupplier` (`idsupplier`),
  KEY `idgudang` (`idgudang`),
  KEY `tanggal` (`tanggal`),
  CONSTRAINT `beli_idgudang` FOREIGN KEY (`idgudang`) REFERENCES `gudang` (`idgudang`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `belidetail`;
CREATE TABLE `belidetail` (
  `nofaktur`       varchar(20)   NOT NULL,
  `nourut`         int(11)       NOT NULL,
  `kodebarang`     varchar(20)   NOT NULL,
  `namabarang`     varchar(50)   DEFAULT NULL,
  `qty`            decimal(19,4) DEFAULT NULL,
  `idsatuan`       int(11)       DEFAULT NULL,
  `hargabeli`      decimal(19,4) DEFAULT 0.0000,
  `diskpersen`     decimal(19,4) DEFAULT 0.0000,
  `disknominal`    decimal(19,4) DEFAULT 0.0000,
  `disknilai`      decimal(19,4) DEFAULT 0.0000,
  `diskabc`        varchar(20)   DEFAULT '0',
  `diskabcnominal` decimal(19,4) DEFAULT 0.0000,
  `hargajual`      decimal(19,4) DEFAULT 0.0000,
  `memo`           varchar(50)   DEFAULT NULL,
  `hargajual_lama` decimal(19,4) DEFAULT 0.0000,
  PRIMARY KEY (`nofaktur`, `kodebarang`),
  KEY `belidetail_fk` (`kodebarang`),
  CONSTRAINT `belidetail_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `gudang`;
CREATE TABLE `gudang` (
  `idgudang`   int(11)     NOT NULL AUTO_INCREMENT,
  `asalgudang` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`idgudang`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `jabatan`;
CREATE TABLE `jabatan` (
  `id`      int(11)     NOT NULL AUTO_INCREMENT,
  `nama`    varchar(50) DEFAULT NULL,
  `tgledit` timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `jenistransaksi`;
CREATE TABLE `jenistransaksi` (
  `id`             int(11)     NOT NULL AUTO_INCREMENT,
  `jenistransaksi` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `jual`;
CREATE TABLE `jual` (
  `nonota`         varchar(20)   NOT NULL,
  `nofaktur`       varchar(20)   DEFAULT NULL,
  `tanggal`        datetime      DEFAULT NULL,
  `idkaryawan`     int(11)       DEFAULT NULL,
  `idpelanggan`    int(11)       DEFAULT NULL,
  `idgudang`       int(11)       DEFAULT NULL,
  `idtermin`       int(11)       DEFAULT NULL,
  `jatuhtempo`     datetime      DEFAULT NULL,
  `subtotal`       decimal(19,4) DEFAULT 0.0000,
  `diskpersen`     decimal(19,4) DEFAULT 0.0000,
  `disknominal`    decimal(19,4) DEFAULT 0.0000,
  `disknilai`      decimal(19,4) DEFAULT 0.0000,
  `pajakpersen`    decimal(19,4) DEFAULT 0.0000,
  `pajaknominal`   decimal(19,4) DEFAULT 0.0000,
  `diskabc`        varchar(20)   DEFAULT '0',
  `diskabcnominal` decimal(19,4) DEFAULT 0.0000,
  `memo`           text          DEFAULT NULL,
  `iduser`         int(11)       DEFAULT NULL,
  `tgledit`        timestamp     NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`        tinyint(4)    DEFAULT 0,
  `penerimaan`     tinyint(4)    DEFAULT 0,
  `retur`          tinyint(4)    DEFAULT 0,
  `pembulatan`     decimal(19,4) DEFAULT 0.0000,
  `bayar`          decimal(19,4) DEFAULT 0.0000,
  PRIMARY KEY (`nonota`),
  UNIQUE KEY `nofaktur` (`nofaktur`),
  KEY `idpelanggan` (`idpelanggan`),
  KEY `idoperator` (`iduser`),
  KEY `idgudang` (`idgudang`),
  KEY `jual_karyawan` (`idkaryawan`),
  KEY `jual_termin` (`idtermin`),
  KEY `tanggal` (`tanggal`),
  CONSTRAINT `jual_fk` FOREIGN KEY (`idkaryawan`) REFERENCES `karyawan` (`idkaryawan`),
  CONSTRAINT `jual_fk1` FOREIGN KEY (`idtermin`) REFERENCES `termin` (`idtermin`),
  CONSTRAINT `jual_fk1_new` FOREIGN KEY (`iduser`) REFERENCES `user` (`iduser`),
  CONSTRAINT `jual_fk2_new` FOREIGN KEY (`idgudang`) REFERENCES `gudang` (`idgudang`),
  CONSTRAINT `jual_fk_new` FOREIGN KEY (`idpelanggan`) REFERENCES `pelanggan` (`idpelanggan`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `jualdetail`;
CREATE TABLE `jualdetail` (
  `nonota`         varchar(20)   NOT NULL,
  `nourut`         int(11)       NOT NULL,
  `kodebarang`     varchar(20)   NOT NULL,
  `namabarang`     varchar(50)   DEFAULT NULL,
  `qty`            decimal(19,4) DEFAULT NULL,
  `idsatuan`       int(11)       DEFAULT NULL,
  `hargajual`      decimal(19,4) DEFAULT 0.0000,
  `diskpersen`     decimal(19,4) DEFAULT 0.0000,
  `disknominal`    decimal(19,4) DEFAULT 0.0000,
  `disknilai`      decimal(19,4) DEFAULT 0.0000,
  `diskabc`        varchar(20)   DEFAULT '0',
  `diskabcnominal` decimal(19,4) DEFAULT 0.0000,
  `memo`           varchar(50)   DEFAULT NULL,
  PRIMARY KEY (`nonota`, `nourut`),
  KEY `kodebarang` (`kodebarang`),
  KEY `idsatuan` (`idsatuan`),
  CONSTRAINT `jualdetail_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE,
  CONSTRAINT `jualdetail_fk1_new` FOREIGN KEY (`idsatuan`) REFERENCES `satuan` (`idsatuan`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `kartu_stok`;
CREATE TABLE `kartu_stok` (
  `kodebarang`     varchar(20)   NOT NULL,
  `idgudang`       int(11)       NOT NULL,
  `nourut`         int(11)       NOT NULL,
  `kodetransaksi`  varchar(20)   NOT NULL,
  `tanggal`        datetime      NOT NULL,
  `stok_in`        decimal(19,4) DEFAULT 0.0000,
  `harga_in`       decimal(19,4) DEFAULT 0.0000,
  `stok_out`       decimal(19,4) DEFAULT 0.0000,
  `harga_out`      decimal(19,4) DEFAULT 0.0000,
  `jenistransaksi` int(11)       DEFAULT NULL,
  `harga_saldo`    decimal(19,4) DEFAULT 0.0000,
  `iduser`         int(11)       DEFAULT NULL,
  PRIMARY KEY (`kodebarang`, `idgudang`, `nourut`),
  KEY `jenistransaksi` (`jenistransaksi`),
  -- Un-posting and deleting a document remove its rows by document number and kind.
  KEY `kodetransaksi` (`kodetransaksi`, `jenistransaksi`),
  -- What a goods moved in a warehouse since a day (stock as at a day is its balance less
  -- that): a short range of this index, which holds the quantities too.
  KEY `stok_tanggal` (`kodebarang`, `idgudang`, `tanggal`, `stok_in`, `stok_out`),
  -- The stock card viewer reads a period of the card, and stock as at a day is the stock on
  -- hand less what moved after it: a period's rows lie together here, with what those read, so
  -- a month is not fetched row by row from all over the card (ordered by goods).
  KEY `periode` (`tanggal`, `jenistransaksi`, `kodetransaksi`, `stok_in`, `stok_out`, `harga_in`,
                 `harga_out`, `harga_saldo`),
  CONSTRAINT `kartu_stok_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE,
  CONSTRAINT `kartu_stok_fk_new` FOREIGN KEY (`jenistransaksi`) REFERENCES `jenistransaksi` (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `karyawan`;
CREATE TABLE `karyawan` (
  `idkaryawan` int(11)                       NOT NULL AUTO_INCREMENT,
  `nik`        varchar(20)                   NOT NULL,
  `noktp`      varchar(30)                   DEFAULT NULL,
  `nama`       varchar(40)                   DEFAULT NULL,
  `jnskelamin` enum('Laki-laki','Perempuan') DEFAULT NULL,
  `alamat`     varchar(100)                  DEFAULT NULL,
  `notelp`     varchar(20)                   DEFAULT NULL,
  `idjabatan`  int(11)                       DEFAULT NULL,
  `tgledit`    timestamp                     NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `tptlahir`   varchar(30)                   DEFAULT ' ',
  `tgllahir`   date                          DEFAULT NULL,
  `goldarah`   varchar(2)                    DEFAULT ' ',
  PRIMARY KEY (`idkaryawan`),
  UNIQUE KEY `nik` (`nik`),
  UNIQUE KEY `noktp` (`noktp`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `kategori`;
CREATE TABLE `kategori` (
  `idkategori`   int(11)               NOT NULL AUTO_INCREMENT,
  `tipe`         enum('Barang','Jasa') DEFAULT NULL,
  `KodeKategori` varchar(10)           DEFAULT NULL,
  `kategori`     varchar(50)           DEFAULT NULL,
  PRIMARY KEY (`idkategori`),
  UNIQUE KEY `KodeKategori` (`KodeKategori`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `lapkasir`;
CREATE TABLE `lapkasir` (
  `id`              int(11)       NOT NULL AUTO_INCREMENT,
  `iduser`          int(11)       DEFAULT NULL,
  `tanggal`         datetime      DEFAULT NULL,
  `saldosebelum`    decimal(19,4) DEFAULT 0.0000,
  `saldopenjualan`  decimal(19,4) DEFAULT 0.0000,
  `saldosebenarnya` decimal(19,4) DEFAULT 0.0000,
  `userdiberi`      int(11)       DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `tanggal` (`tanggal`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `merk`;
CREATE TABLE `merk` (
  `idmerk` int(11)     NOT NULL AUTO_INCREMENT,
  `merk`   varchar(30) DEFAULT NULL,
  PRIMARY KEY (`idmerk`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `mutasistok`;
CREATE TABLE `mutasistok` (
  `nomutasistok`    varchar(20)  NOT NULL,
  `tanggal`         date         DEFAULT NULL,
  `idgudang_asal`   int(11)      DEFAULT NULL,
  `idgudang_tujuan` int(11)      DEFAULT NULL,
  `memo`            varchar(100) DEFAULT NULL,
  `idkaryawan`      int(11)      DEFAULT NULL,
  `iduser`          int(11)      DEFAULT NULL,
  `tgledit`         timestamp    NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`         tinyint(4)   DEFAULT 0,
  PRIMARY KEY (`nomutasistok`),
  KEY `idgudang_asal` (`idgudang_asal`),
  KEY `idgudang_tujuan` (`idgudang_tujuan`),
  KEY `tanggal` (`tanggal`),
  CONSTRAINT `mutasistok_idgudangtujuan` FOREIGN KEY (`idgudang_tujuan`) REFERENCES `gudang` (`idgudang`),
  CONSTRAINT `mutasistok_idgudangasal` FOREIGN KEY (`idgudang_asal`) REFERENCES `gudang` (`idgudang`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `mutasistok_detail`;
CREATE TABLE `mutasistok_detail` (
  `nomutasistok` varchar(20)   NOT NULL,
  `kodebarang`   varchar(20)   NOT NULL,
  `qty`          decimal(19,4) DEFAULT NULL,
  `idsatuan`     int(11)       DEFAULT NULL,
  PRIMARY KEY (`nomutasistok`, `kodebarang`),
  KEY `mutasistok_detail_fk` (`kodebarang`),
  KEY `nomutasistok` (`nomutasistok`),
  CONSTRAINT `mutasistok_detail_nomutasistok` FOREIGN KEY (`nomutasistok`) REFERENCES `mutasistok` (`nomutasistok`),
  CONSTRAINT `mutasistok_detail_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `pelanggan`;
CREATE TABLE `pelanggan` (
  `idpelanggan`  int(11)                       NOT NULL AUTO_INCREMENT,
  `noktp`        varchar(30)                   NOT NULL,
  `nama`         varchar(50)                   DEFAULT NULL,
  `jeniskelamin` enum('Laki-laki','Perempuan') DEFAULT NULL,
  `alamat`       varchar(100)                  DEFAULT NULL,
  `telp`         varchar(20)                   DEFAULT NULL,
  `pekerjaan`    varchar(50)                   DEFAULT NULL,
  `idharga`      int(11)                       DEFAULT 1,
  `maxpiutang`   decimal(19,4)                 DEFAULT 0.0000,
  `tgledit`      timestamp                     NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`idpelanggan`),
  UNIQUE KEY `kode` (`noktp`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `pembayaran`;
CREATE TABLE `pembayaran` (
  `idpembayaran` varchar(20) NOT NULL,
  `tanggal`      date        DEFAULT NULL,
  `idsupplier`   int(11)     DEFAULT NULL,
  `noreferensi`  varchar(30) DEFAULT NULL,
  `memo`         text        DEFAULT NULL,
  `posting`      tinyint(4)  DEFAULT 1,
  `tgledit`      timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`idpembayaran`),
  KEY `tanggal` (`tanggal`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `pembayaran_penyelesaian`;
CREATE TABLE `pembayaran_penyelesaian` (
  `idpembayaran`  varchar(20)               NOT NULL,
  `nourut`        int(11)                   NOT NULL,
  `tipetransaksi` enum('Invoice','A/P C/N') DEFAULT 'Invoice',
  `nofaktur`      varchar(20)               DEFAULT NULL,
  `saldo`         decimal(19,4)             DEFAULT 0.0000,
  `bayar`         decimal(19,4)             DEFAULT 0.0000,
  PRIMARY KEY (`idpembayaran`, `nourut`),
  KEY `pembayaran_penyelesaian_fk` (`nofaktur`),
  CONSTRAINT `pembayaran_penyelesaian_fk` FOREIGN KEY (`nofaktur`) REFERENCES `beli` (`nofaktur`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `pembayaran_terbayar`;
CREATE TABLE `pembayaran_terbayar` (
  `idpembayaran` varchar(20)                         NOT NULL,
  `nourut`       int(11)                             NOT NULL,
  `saldo`        decimal(19,4)                       DEFAULT 0.0000,
  `metodebayar`  enum('B/G','Cash','Cek','Transfer') DEFAULT NULL,
  `nomordokumen` varchar(30)                         DEFAULT NULL,
  `tgldokumen`   date                                DEFAULT NULL,
  `idbank`       int(11)                             DEFAULT NULL,
  PRIMARY KEY (`idpembayaran`, `nourut`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penerimaan`;
CREATE TABLE `penerimaan` (
  `idpenerimaan` varchar(20) NOT NULL,
  `tanggal`      date        DEFAULT NULL,
  `idpelanggan`  int(11)     DEFAULT NULL,
  `noreferensi`  varchar(30) DEFAULT NULL,
  `memo`         text        DEFAULT NULL,
  `posting`      tinyint(4)  DEFAULT 1,
  `tgledit`      timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`idpenerimaan`),
  KEY `tanggal` (`tanggal`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penerimaan_penyelesaian`;
CREATE TABLE `penerimaan_penyelesaian` (
  `idpenerimaan`  varchar(20)               NOT NULL,
  `nourut`        int(11)                   NOT NULL,
  `tipetransaksi` enum('Invoice','A/P C/N') DEFAULT 'Invoice',
  `nonota`        varchar(20)               DEFAULT NULL,
  `saldo`         decimal(19,4)             DEFAULT 0.0000,
  `bayar`         decimal(19,4)             DEFAULT 0.0000,
  PRIMARY KEY (`idpenerimaan`, `nourut`),
  KEY `penerimaan_penyelesaian_fk` (`nonota`),
  CONSTRAINT `penerimaan_penyelesaian_fk` FOREIGN KEY (`nonota`) REFERENCES `jual` (`nonota`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penerimaan_terbayar`;
CREATE TABLE `penerimaan_terbayar` (
  `idpenerimaan` varchar(20)                         NOT NULL,
  `nourut`       int(11)                             NOT NULL,
  `saldo`        decimal(19,4)                       DEFAULT 0.0000,
  `metodebayar`  enum('B/G','Cash','Cek','Transfer') DEFAULT NULL,
  `nomordokumen` varchar(30)                         DEFAULT NULL,
  `tgldokumen`   date                                DEFAULT NULL,
  `idbank`       int(11)                             DEFAULT NULL,
  PRIMARY KEY (`idpenerimaan`, `nourut`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penukaran_pelanggan`;
CREATE TABLE `penukaran_pelanggan` (
  `nopenukaranpelanggan` varchar(20) NOT NULL,
  `nopenjualan`          varchar(20) DEFAULT NULL,
  `idpelanggan`          int(11)     DEFAULT NULL,
  `pengembalian`         tinyint(1)  DEFAULT NULL,
  `tglpengembalian`      date        DEFAULT NULL,
  `penukaran`            tinyint(1)  DEFAULT NULL,
  `tglpenukaran`         date        DEFAULT NULL,
  `idgudangstandart`     int(11)     DEFAULT NULL,
  `idgudangbs`           int(11)     DEFAULT NULL,
  `catatan`              text        DEFAULT NULL,
  `idkaryawan`           int(11)     DEFAULT NULL,
  `iduser`               int(11)     DEFAULT NULL,
  `tgledit`              timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`              tinyint(1)  DEFAULT 1,
  PRIMARY KEY (`nopenukaranpelanggan`),
  KEY `idpelanggan` (`idpelanggan`),
  KEY `idgudangstandart` (`idgudangstandart`),
  KEY `idgudangbs` (`idgudangbs`),
  KEY `idkaryawan` (`idkaryawan`),
  KEY `iduser` (`iduser`),
  KEY `nopenjualan` (`nopenjualan`),
  KEY `tglpengembalian` (`tglpengembalian`),
  CONSTRAINT `Penukaranpelanggan_idgudangbs` FOREIGN KEY (`idgudangbs`) REFERENCES `gudang` (`idgudang`),
  CONSTRAINT `Penukaranpelanggan_idkaryawan` FOREIGN KEY (`idkaryawan`) REFERENCES `karyawan` (`idkaryawan`),
  CONSTRAINT `Penukaranpelanggan_idpelanggan` FOREIGN KEY (`idpelanggan`) REFERENCES `pelanggan` (`idpelanggan`),
  CONSTRAINT `penukaranpelanggan_iduser` FOREIGN KEY (`iduser`) REFERENCES `user` (`iduser`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8 PACK_KEYS=0;

DROP TABLE IF EXISTS `penukaran_pelanggan_bs`;
CREATE TABLE `penukaran_pelanggan_bs` (
  `nopenukaranpelanggan` varchar(20)   NOT NULL,
  `kodebarang`           varchar(20)   NOT NULL,
  `nourut`               int(11)       DEFAULT NULL,
  `idsatuan`             int(11)       DEFAULT NULL,
  `qty`                  decimal(19,4) DEFAULT NULL,
  `harga`                decimal(19,4) DEFAULT NULL,
  `memo`                 varchar(100)  DEFAULT NULL,
  PRIMARY KEY (`nopenukaranpelanggan`, `kodebarang`),
  KEY `nopenukaranpelanggan` (`nopenukaranpelanggan`),
  KEY `kodebarang` (`kodebarang`),
  KEY `idsatuan` (`idsatuan`),
  CONSTRAINT `Penukaranpelangganbs_idsatuan` FOREIGN KEY (`idsatuan`) REFERENCES `satuan` (`idsatuan`),
  CONSTRAINT `Penukaranpelangganbs_kodebarang` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`),
  CONSTRAINT `Penukaranpelangganbs_no` FOREIGN KEY (`nopenukaranpelanggan`) REFERENCES `penukaran_pelanggan` (`nopenukaranpelanggan`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penukaran_pelanggan_standart`;
CREATE TABLE `penukaran_pelanggan_standart` (
  `nopenukaranpelanggan` varchar(20)   NOT NULL,
  `kodebarang`           varchar(20)   NOT NULL,
  `nourut`               int(11)       DEFAULT NULL,
  `idsatuan`             int(11)       DEFAULT NULL,
  `qty`                  decimal(19,4) DEFAULT NULL,
  `harga`                decimal(19,4) DEFAULT NULL,
  `memo`                 varchar(100)  DEFAULT NULL,
  PRIMARY KEY (`nopenukaranpelanggan`, `kodebarang`),
  KEY `nopenukaranpelanggan` (`nopenukaranpelanggan`),
  KEY `kodebarang` (`kodebarang`),
  KEY `idsatuan` (`idsatuan`),
  CONSTRAINT `Penukaranpelangganstandart_idsatuan` FOREIGN KEY (`idsatuan`) REFERENCES `satuan` (`idsatuan`),
  CONSTRAINT `Penukaranpelangganstandart_kodebarang` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`),
  CONSTRAINT `Penukaranpelangganstandart_no` FOREIGN KEY (`nopenukaranpelanggan`) REFERENCES `penukaran_pelanggan` (`nopenukaranpelanggan`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8 PACK_KEYS=0;

DROP TABLE IF EXISTS `penukaran_supplier`;
CREATE TABLE `penukaran_supplier` (
  `nopenukaransupplier` varchar(20) NOT NULL,
  `nopembelian`         varchar(20) DEFAULT NULL,
  `idsupplier`          int(11)     DEFAULT NULL,
  `pengembalian`        tinyint(1)  DEFAULT NULL,
  `tglpengembalian`     date        DEFAULT NULL,
  `penukaran`           tinyint(1)  DEFAULT NULL,
  `tglpenukaran`        date        DEFAULT NULL,
  `idgudangstandart`    int(11)     DEFAULT NULL,
  `idgudangbs`          int(11)     DEFAULT NULL,
  `catatan`             text        DEFAULT NULL,
  `idkaryawan`          int(11)     DEFAULT NULL,
  `iduser`              int(11)     DEFAULT NULL,
  `tgledit`             timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`             tinyint(1)  DEFAULT 1,
  PRIMARY KEY (`nopenukaransupplier`),
  KEY `idsupplier` (`idsupplier`),
  KEY `idgudangstandart` (`idgudangstandart`),
  KEY `idgudangbs` (`idgudangbs`),
  KEY `idkaryawan` (`idkaryawan`),
  KEY `iduser` (`iduser`),
  KEY `nopembelian` (`nopembelian`),
  KEY `tglpengembalian` (`tglpengembalian`),
  CONSTRAINT `penukaransupplier_idgudangbs` FOREIGN KEY (`idgudangbs`) REFERENCES `gudang` (`idgudang`),
  CONSTRAINT `penukaransupplier_idkaryawan` FOREIGN KEY (`idkaryawan`) REFERENCES `karyawan` (`idkaryawan`),
  CONSTRAINT `penukaransupplier_idsupplier` FOREIGN KEY (`idsupplier`) REFERENCES `supplier` (`idsupplier`),
  CONSTRAINT `penukaransupplier_iduser` FOREIGN KEY (`iduser`) REFERENCES `user` (`iduser`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penukaran_supplier_bs`;
CREATE TABLE `penukaran_supplier_bs` (
  `nopenukaransupplier` varchar(20)   NOT NULL,
  `kodebarang`          varchar(20)   NOT NULL,
  `nourut`              int(11)       DEFAULT NULL,
  `idsatuan`            int(11)       DEFAULT NULL,
  `qty`                 decimal(19,4) DEFAULT NULL,
  `harga`               decimal(19,4) DEFAULT NULL,
  `memo`                varchar(100)  DEFAULT NULL,
  PRIMARY KEY (`nopenukaransupplier`, `kodebarang`),
  KEY `nopenukaransupplier` (`nopenukaransupplier`),
  KEY `kodebarang` (`kodebarang`),
  KEY `idsatuan` (`idsatuan`),
  CONSTRAINT `penukaransupplierbs_idsatuan` FOREIGN KEY (`idsatuan`) REFERENCES `satuan` (`idsatuan`),
  CONSTRAINT `penukaransupplierbs_kodebarang` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`),
  CONSTRAINT `penukaransupplierbs_no` FOREIGN KEY (`nopenukaransupplier`) REFERENCES `penukaran_supplier` (`nopenukaransupplier`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `penukaran_supplier_standart`;
CREATE TABLE `penukaran_supplier_standart` (
  `nopenukaransupplier` varchar(20)   NOT NULL,
  `kodebarang`          varchar(20)   NOT NULL,
  `nourut`              int(11)       DEFAULT NULL,
  `idsatuan`            int(11)       DEFAULT NULL,
  `qty`                 decimal(19,4) DEFAULT NULL,
  `harga`               decimal(19,4) DEFAULT NULL,
  `memo`                varchar(100)  DEFAULT NULL,
  PRIMARY KEY (`nopenukaransupplier`, `kodebarang`),
  KEY `nopenukaransupplier` (`nopenukaransupplier`),
  KEY `kodebarang` (`kodebarang`),
  KEY `idsatuan` (`idsatuan`),
  CONSTRAINT `penukaransupplierstandart_idsatuan` FOREIGN KEY (`idsatuan`) REFERENCES `satuan` (`idsatuan`),
  CONSTRAINT `penukaransupplierstandart_kodebarang` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`),
  CONSTRAINT `penukaransupplierstandart_no` FOREIGN KEY (`nopenukaransupplier`) REFERENCES `penukaran_supplier` (`nopenukaransupplier`) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `returbeli`;
CREATE TABLE `returbeli` (
  `noreturbeli` varchar(20) NOT NULL,
  `tanggal`     date        DEFAULT NULL,
  `nofaktur`    varchar(20) DEFAULT NULL,
  `idkaryawan`  int(11)     DEFAULT NULL,
  `idgudang`    int(11)     DEFAULT NULL,
  `memo`        text        DEFAULT NULL,
  `iduser`      int(11)     DEFAULT NULL,
  `tgledit`     timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`     tinyint(4)  DEFAULT NULL,
  PRIMARY KEY (`noreturbeli`),
  KEY `returbeli_fk` (`nofaktur`),
  KEY `idgudang` (`idgudang`),
  KEY `tanggal` (`tanggal`),
  CONSTRAINT `returbeli_idgudang` FOREIGN KEY (`idgudang`) REFERENCES `gudang` (`idgudang`),
  CONSTRAINT `returbeli_fk` FOREIGN KEY (`nofaktur`) REFERENCES `beli` (`nofaktur`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `returbeli_detail`;
CREATE TABLE `returbeli_detail` (
  `noreturbeli` varchar(20)   NOT NULL,
  `kodebarang`  varchar(20)   NOT NULL,
  `qty`         decimal(19,4) DEFAULT NULL,
  `idsatuan`    int(11)       DEFAULT NULL,
  `memo`        varchar(100)  DEFAULT NULL,
  PRIMARY KEY (`noreturbeli`, `kodebarang`),
  KEY `returbeli_detail_fk` (`kodebarang`),
  KEY `noreturbeli` (`noreturbeli`),
  CONSTRAINT `returbeli_detail_noreturbeli` FOREIGN KEY (`noreturbeli`) REFERENCES `returbeli` (`noreturbeli`),
  CONSTRAINT `returbeli_detail_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `returjual`;
CREATE TABLE `returjual` (
  `noreturjual`   varchar(20) NOT NULL,
  `tanggal`       date        DEFAULT NULL,
  `nonota`        varchar(20) DEFAULT NULL,
  `idkaryawan`    int(11)     DEFAULT NULL,
  `idgudangretur` int(11)     DEFAULT NULL,
  `memo`          text        DEFAULT NULL,
  `iduser`        int(11)     DEFAULT NULL,
  `tgledit`       timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`       tinyint(4)  DEFAULT NULL,
  PRIMARY KEY (`noreturjual`),
  KEY `returjual_fk` (`nonota`),
  KEY `idgudangretur` (`idgudangretur`),
  KEY `tanggal` (`tanggal`),
  CONSTRAINT `returjual_idgudang` FOREIGN KEY (`idgudangretur`) REFERENCES `gudang` (`idgudang`),
  CONSTRAINT `returjual_fk` FOREIGN KEY (`nonota`) REFERENCES `jual` (`nonota`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `returjual_detail`;
CREATE TABLE `returjual_detail` (
  `noreturjual` varchar(20)   NOT NULL,
  `kodebarang`  varchar(20)   NOT NULL,
  `qty`         decimal(19,4) DEFAULT 0.0000,
  `idsatuan`    int(11)       DEFAULT NULL,
  `memo`        varchar(50)   DEFAULT NULL,
  PRIMARY KEY (`noreturjual`, `kodebarang`),
  KEY `returjual_detail_fk` (`kodebarang`),
  KEY `noreturjual` (`noreturjual`),
  CONSTRAINT `returjual_detail_noreturjual` FOREIGN KEY (`noreturjual`) REFERENCES `returjual` (`noreturjual`),
  CONSTRAINT `returjual_detail_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `satuan`;
CREATE TABLE `satuan` (
  `idsatuan` int(11)     NOT NULL AUTO_INCREMENT,
  `kode`     varchar(5)  DEFAULT NULL,
  `satuan`   varchar(30) DEFAULT NULL,
  PRIMARY KEY (`idsatuan`),
  UNIQUE KEY `kode` (`kode`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `setting`;
CREATE TABLE `setting` (
  `nama`  varchar(20) NOT NULL,
  `nilai` blob        DEFAULT NULL,
  PRIMARY KEY (`nama`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `stoktaking`;
CREATE TABLE `stoktaking` (
  `nostoktaking` varchar(20)   NOT NULL,
  `tanggal`      date          DEFAULT NULL,
  `idtipe`       int(11)       DEFAULT NULL,
  `memo`         varchar(100)  DEFAULT NULL,
  `total`        decimal(19,4) DEFAULT NULL,
  `idkaryawan`   int(11)       DEFAULT NULL,
  `iduser`       int(11)       DEFAULT NULL,
  `tgledit`      timestamp     NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `posting`      tinyint(4)    DEFAULT 0,
  PRIMARY KEY (`nostoktaking`),
  KEY `tanggal` (`tanggal`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `stoktaking_detail`;
CREATE TABLE `stoktaking_detail` (
  `nostoktaking` varchar(20)   NOT NULL,
  `nourut`       int(11)       DEFAULT NULL,
  `kodebarang`   varchar(20)   NOT NULL,
  `idgudang`     int(11)       NOT NULL,
  `namabarang`   varchar(50)   DEFAULT NULL,
  `qty`          decimal(19,4) DEFAULT NULL,
  `idsatuan`     int(11)       DEFAULT NULL,
  `harga`        decimal(19,4) DEFAULT NULL,
  `memo`         varchar(50)   DEFAULT NULL,
  PRIMARY KEY (`nostoktaking`, `kodebarang`, `idgudang`),
  KEY `stoktaking_detail_fk` (`kodebarang`),
  KEY `idgudang` (`idgudang`),
  KEY `nostoktaking` (`nostoktaking`),
  CONSTRAINT `stoktaking_detail_nostoktaking` FOREIGN KEY (`nostoktaking`) REFERENCES `stoktaking` (`nostoktaking`),
  CONSTRAINT `stoktaking_detail_fk` FOREIGN KEY (`kodebarang`) REFERENCES `barang` (`kodebarang`) ON UPDATE CASCADE,
  CONSTRAINT `stoktaking_detail_idgudang` FOREIGN KEY (`idgudang`) REFERENCES `gudang` (`idgudang`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `stoktaking_tipe`;
CREATE TABLE `stoktaking_tipe` (
  `id`   int(11)     NOT NULL,
  `tipe` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `supplier`;
CREATE TABLE `supplier` (
  `idsupplier`        int(11)       NOT NULL AUTO_INCREMENT,
  `nama`              varchar(50)   DEFAULT NULL,
  `alamat`            varchar(200)  DEFAULT NULL,
  `penanggungjawab`   varchar(30)   DEFAULT NULL,
  `hppenanggungjawab` varchar(20)   DEFAULT NULL,
  `telp`              varchar(20)   DEFAULT NULL,
  `fax`               varchar(20)   DEFAULT NULL,
  `maxhutang`         decimal(19,4) DEFAULT NULL,
  `tgledit`           timestamp     NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`idsupplier`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `tempnomor`;
CREATE TABLE `tempnomor` (
  `idnomor` int(11)     NOT NULL AUTO_INCREMENT,
  `tabel`   varchar(20) DEFAULT NULL,
  `noakhir` int(11)     DEFAULT NULL,
  `prefix`  varchar(5)  DEFAULT NULL,
  PRIMARY KEY (`idnomor`),
  UNIQUE KEY `prefix` (`prefix`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `termin`;
CREATE TABLE `termin` (
  `idtermin` int(11)     NOT NULL AUTO_INCREMENT,
  `termin`   varchar(20) DEFAULT NULL,
  `hari`     int(11)     DEFAULT 0,
  `bulan`    int(11)     DEFAULT 0,
  `tahun`    int(11)     DEFAULT 0,
  PRIMARY KEY (`idtermin`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `tipe`;
CREATE TABLE `tipe` (
  `idtipe` int(11)     NOT NULL AUTO_INCREMENT,
  `tipe`   varchar(30) DEFAULT NULL,
  PRIMARY KEY (`idtipe`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `user`;
CREATE TABLE `user` (
  `iduser`     int(11)     NOT NULL AUTO_INCREMENT,
  `uname`      varchar(20) DEFAULT NULL,
  `nama`       varchar(40) DEFAULT NULL,
  `idkaryawan` int(11)     DEFAULT NULL,
  `pwd`        varchar(50) DEFAULT NULL,
  `idlevel`    int(11)     NOT NULL,
  `aktif`      tinyint(4)  DEFAULT 1,
  `tgledit`    timestamp   NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (`iduser`),
  UNIQUE KEY `uname` (`uname`),
  KEY `idlevel` (`idlevel`),
  CONSTRAINT `user_fk_new` FOREIGN KEY (`idlevel`) REFERENCES `user_level` (`idlevel`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `user_hakakses`;
CREATE TABLE `user_hakakses` (
  `idlevel` int(11)    NOT NULL DEFAULT 0,
  `idmenu`  int(11)    NOT NULL,
  `status`  tinyint(1) DEFAULT 0,
  `tambah`  tinyint(1) DEFAULT 0,
  `ubah`    tinyint(1) DEFAULT 0,
  `hapus`   tinyint(1) DEFAULT 0,
  `cetak`   tinyint(1) DEFAULT 0,
  PRIMARY KEY (`idlevel`, `idmenu`),
  KEY `idmenu` (`idmenu`),
  KEY `iduser` (`idlevel`),
  CONSTRAINT `user_hakakses_level1_new` FOREIGN KEY (`idlevel`) REFERENCES `user_level` (`idlevel`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

DROP TABLE IF EXISTS `user_level`;
CREATE TABLE `user_level` (
  `idlevel`   int(11)     NOT NULL AUTO_INCREMENT,
  `namalevel` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`idlevel`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

SET FOREIGN_KEY_CHECKS=1;
