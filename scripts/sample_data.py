#!/usr/bin/env python3
"""Writes src/db/sql/sample.sql, the sample mini-market that "Isi data contoh Master" loads.

The goods table below is the one place to change the shop's goods; this script derives
the goods keys, EAN-13 codes with their check digits, the price tiers and the opening
stock from it, and checks that every price tier lies between cost and retail.

    python3 scripts/sample_data.py > src/db/sql/sample.sql
"""

import sys
from decimal import Decimal

UNITS = [  # kode, name; the id is the position
    ("PCS", "pcs"), ("BKS", "bungkus"), ("BOX", "box"), ("DUS", "dus"), ("PAK", "pak"),
    ("KG", "kg"), ("LTR", "liter"), ("BTL", "botol"), ("SCH", "sachet"), ("KLG", "kaleng"),
    ("RTG", "renteng"), ("KRG", "karung"), ("SAK", "sak"), ("SLOP", "slop"), ("GLN", "galon"),
    ("TUBE", "tube"), ("LSN", "lusin"), ("PCH", "pouch"), ("CUP", "cup"), ("KTK", "kotak"),
    ("STR", "strip"), ("JRG", "jerigen"), ("LBR", "lembar"), ("KALI", "kali"),
]

CATEGORIES = [  # KodeKategori, name, group
    ("SMB", "Sembako", "Barang"),
    ("BMB", "Bumbu Dapur", "Barang"),
    ("MIE", "Mie dan Makanan Instan", "Barang"),
    ("KPT", "Kopi dan Teh", "Barang"),
    ("MNM", "Minuman", "Barang"),
    ("SUS", "Susu dan Olahan Susu", "Barang"),
    ("SNK", "Makanan Ringan", "Barang"),
    ("RTI", "Roti dan Biskuit", "Barang"),
    ("MDI", "Perawatan Tubuh", "Barang"),
    ("RTG", "Kebutuhan Rumah Tangga", "Barang"),
    ("RKK", "Rokok", "Barang"),
    ("BYI", "Perlengkapan Bayi", "Barang"),
    ("OBT", "Obat Bebas", "Barang"),
    ("JSA", "Jasa", "Jasa"),
]

TYPES = ["Reguler", "Premium", "Ekonomis", "Curah", "Isi Ulang", "Kemasan Hemat"]

# name | category | brand | type | base unit | cost | retail price | opening stock |
# further units (UNIT=base units in one, first = wholesale unit) | options:
#   besar      opening stock counted in the wholesale unit
#   konsinyasi goods on consignment
GOODS = """
# Sembako
Beras Setra Ramos 5 kg|SMB|Topi Koki|Premium|SAK|72000|78500|40||
Beras Pandan Wangi 5 kg|SMB|Si Pulen|Premium|SAK|76000|82500|30||
Beras Medium Curah|SMB|Lokal|Curah|KG|12800|14000|250|KRG=25|besar
Gula Pasir Gulaku 1 kg|SMB|Gulaku|Reguler|PCS|16500|18000|60|DUS=20|
Gula Pasir Curah|SMB|Lokal|Curah|KG|15800|17500|150|KRG=50|besar
Gula Merah Aren 500 g|SMB|Lokal|Reguler|PCS|11000|13000|25||
Minyak Goreng Bimoli 2 L|SMB|Bimoli|Premium|PCH|36500|39500|36|DUS=6|besar
Minyak Goreng Sania 1 L|SMB|Sania|Reguler|PCH|17800|19500|48|DUS=12|besar
Minyak Goreng Filma 2 L|SMB|Filma|Premium|PCH|35500|38500|24|DUS=6|besar
Minyakita 1 L|SMB|Minyakita|Ekonomis|PCH|14700|15700|60|DUS=12|besar
Tepung Terigu Segitiga Biru 1 kg|SMB|Segitiga Biru|Reguler|PCS|11600|13000|40|DUS=12|
Tepung Beras Rose Brand 500 g|SMB|Rose Brand|Reguler|PCS|6100|7000|30||
Tepung Tapioka Rose Brand 500 g|SMB|Rose Brand|Reguler|PCS|6400|7500|24||
Telur Ayam Negeri|SMB|Lokal|Curah|KG|26800|29500|42.5||
Garam Dapur Refina 250 g|SMB|Refina|Reguler|PCS|2600|3500|50|PAK=10|
Margarin Blue Band 200 g|SMB|Blue Band|Reguler|PCS|8900|10000|36||
Santan Kara 65 ml|SMB|Kara|Reguler|PCS|3200|4000|72|DUS=36|besar
Kacang Hijau Curah|SMB|Lokal|Curah|KG|22000|25000|15||
Minyak Goreng Curah|SMB|Lokal|Curah|LTR|14200|15500|54|JRG=18|besar
# Bumbu
Kecap Manis Bango 220 ml|BMB|Bango|Reguler|PCH|9600|11000|36||
Kecap Manis Bango 520 ml|BMB|Bango|Kemasan Hemat|PCH|20500|23500|18||
Kecap Manis ABC 135 ml|BMB|ABC|Reguler|BTL|5600|6500|30||
Saus Sambal ABC 335 ml|BMB|ABC|Reguler|BTL|10600|12500|24||
Saus Tiram Saori 133 ml|BMB|Saori|Reguler|BTL|8100|9500|18||
Royco Kaldu Ayam 8 g|BMB|Royco|Reguler|SCH|420|500|240|RTG=12|besar
Masako Kaldu Sapi 8 g|BMB|Masako|Reguler|SCH|420|500|240|RTG=12|besar
Sasa MSG 100 g|BMB|Sasa|Reguler|PCS|3600|4500|40||
Ajinomoto MSG 250 g|BMB|Ajinomoto|Reguler|PCS|11200|12500|20||
Ladaku Merica Bubuk 4 g|BMB|Ladaku|Reguler|SCH|800|1000|120|RTG=12|besar
Bumbu Racik Nasi Goreng Indofood|BMB|Indofood|Reguler|SCH|1900|2500|60|RTG=10|
Desaku Kunyit Bubuk 8 g|BMB|Desaku|Reguler|SCH|900|1000|60|RTG=10|
Terasi Udang ABC 4 g|BMB|ABC|Reguler|SCH|400|500|100|RTG=10|besar
# Mie dan makanan instan
Indomie Goreng 85 g|MIE|Indomie|Reguler|PCS|2950|3500|200|DUS=40,PAK=5|besar
Indomie Soto Mie 70 g|MIE|Indomie|Reguler|PCS|2800|3300|160|DUS=40|besar
Indomie Ayam Bawang 69 g|MIE|Indomie|Reguler|PCS|2800|3300|120|DUS=40|besar
Indomie Kari Ayam 72 g|MIE|Indomie|Reguler|PCS|2950|3500|120|DUS=40|besar
Indomie Goreng Rendang 91 g|MIE|Indomie|Reguler|PCS|3050|3600|80|DUS=40|besar
Indomie Goreng Aceh 90 g|MIE|Indomie|Reguler|PCS|3050|3600|55|DUS=40|
Mie Sedaap Goreng 90 g|MIE|Sedaap|Reguler|PCS|2900|3500|160|DUS=40|besar
Mie Sedaap Soto 75 g|MIE|Sedaap|Reguler|PCS|2750|3300|120|DUS=40|besar
Mie Sedaap Kari Spesial 80 g|MIE|Sedaap|Reguler|PCS|2950|3500|80|DUS=40|besar
Mie Sedaap Korean Spicy 87 g|MIE|Sedaap|Premium|PCS|3400|4000|48|DUS=40|
Supermi Ayam Bawang 69 g|MIE|Supermi|Ekonomis|PCS|2500|3000|80|DUS=40|besar
Sarimi Isi 2 Goreng 126 g|MIE|Sarimi|Kemasan Hemat|PCS|3900|4500|60|DUS=30|besar
Pop Mie Rasa Ayam 75 g|MIE|Pop Mie|Reguler|CUP|4900|5800|48|DUS=24|besar
Pop Mie Rasa Baso 75 g|MIE|Pop Mie|Reguler|CUP|4900|5800|24|DUS=24|besar
Mie Telur Cap 3 Ayam 200 g|MIE|3 Ayam|Reguler|PCS|5600|6500|30||
Bihun Jagung Padamu 175 g|MIE|Padamu|Reguler|PCS|5200|6000|24||
Sarden ABC Saus Tomat 155 g|MIE|ABC|Reguler|KLG|9700|11000|36|DUS=50|
Sarden Maya Saus Tomat 425 g|MIE|Maya|Kemasan Hemat|KLG|19600|22500|18||
Kornet Sapi Pronas 198 g|MIE|Pronas|Reguler|KLG|20800|24000|18||
Nugget Ayam Fiesta 500 g|MIE|Fiesta|Premium|PCS|42500|48500|0||
Sosis Ayam So Nice 24 g|MIE|So Nice|Reguler|PCS|1650|2000|100|PAK=10|besar
# Kopi dan teh
Kapal Api Spesial Mix 25 g|KPT|Kapal Api|Reguler|SCH|1280|1500|200|RTG=10|besar
Kapal Api Bubuk Spesial 165 g|KPT|Kapal Api|Reguler|PCS|13600|15500|24||
Good Day Cappuccino 25 g|KPT|Good Day|Reguler|SCH|1720|2000|150|RTG=10|besar
Good Day Mocacinno 20 g|KPT|Good Day|Reguler|SCH|1280|1500|150|RTG=10|besar
Torabika Cappuccino 25 g|KPT|Torabika|Reguler|SCH|1750|2000|100|RTG=10|besar
Torabika Jahe Susu 20 g|KPT|Torabika|Reguler|SCH|1250|1500|100|RTG=10|besar
Luwak White Koffie 20 g|KPT|Luwak|Reguler|SCH|1260|1500|150|RTG=10|besar
Kopi ABC Susu 31 g|KPT|ABC|Reguler|SCH|1360|1600|100|RTG=10|besar
Indocafe Coffeemix 20 g|KPT|Indocafe|Reguler|SCH|1220|1500|100|RTG=10|besar
Nescafe Classic 50 g|KPT|Nescafe|Premium|BTL|21500|25000|12||
Teh Celup Sariwangi 25 kantong|KPT|Sariwangi|Reguler|BOX|6600|7500|36||
Teh Celup Sosro 30 kantong|KPT|Sosro|Reguler|BOX|6900|8000|24||
Teh Tubruk Gopek 40 g|KPT|Gopek|Ekonomis|PCS|2100|2500|50|PAK=10|
Nutrisari Jeruk Peras 14 g|KPT|Nutrisari|Reguler|SCH|1220|1500|100|RTG=10|besar
Energen Cokelat 30 g|KPT|Energen|Reguler|SCH|1650|2000|100|RTG=10|besar
Milo Sachet 22 g|KPT|Milo|Reguler|SCH|1880|2200|100|RTG=10|besar
# Minuman
Aqua Air Mineral 600 ml|MNM|Aqua|Reguler|BTL|2950|3500|240|DUS=24|besar
Aqua Air Mineral 1500 ml|MNM|Aqua|Reguler|BTL|5250|6000|96|DUS=12|besar
Aqua Galon 19 L (isi)|MNM|Aqua|Isi Ulang|GLN|19500|22000|20||
Le Minerale 600 ml|MNM|Le Minerale|Reguler|BTL|2750|3500|192|DUS=24|besar
Le Minerale 1500 ml|MNM|Le Minerale|Reguler|BTL|5050|6000|72|DUS=12|besar
Club Air Mineral Gelas 220 ml|MNM|Club|Ekonomis|CUP|640|1000|192|DUS=48|besar
Teh Botol Sosro 450 ml|MNM|Sosro|Reguler|BTL|4350|5000|96|DUS=24|besar
Teh Pucuk Harum 350 ml|MNM|Teh Pucuk Harum|Reguler|BTL|3150|4000|120|DUS=24|besar
Fruit Tea Sosro Blackcurrant 500 ml|MNM|Sosro|Reguler|BTL|4650|5500|48|DUS=24|besar
Teh Kotak Jasmine 300 ml|MNM|Ultrajaya|Reguler|KTK|3850|4500|48|DUS=24|besar
Coca-Cola 390 ml|MNM|Coca-Cola|Reguler|BTL|4650|5500|36|DUS=12|besar
Sprite 390 ml|MNM|Sprite|Reguler|BTL|4650|5500|36|DUS=12|besar
Fanta Stroberi 390 ml|MNM|Fanta|Reguler|BTL|4650|5500|24|DUS=12|besar
Pocari Sweat 500 ml|MNM|Pocari Sweat|Reguler|BTL|6650|7500|48|DUS=24|besar
Mizone Lychee Lemon 500 ml|MNM|Mizone|Reguler|BTL|4750|5500|48|DUS=24|besar
Floridina Orange 360 ml|MNM|Floridina|Reguler|BTL|2850|3500|48|DUS=24|besar
Kratingdaeng 150 ml|MNM|Kratingdaeng|Reguler|BTL|5900|7000|30||
Extra Joss 4 g|MNM|Extra Joss|Reguler|SCH|1260|1500|72|BOX=12|besar
Larutan Penyegar Cap Kaki Tiga 200 ml|MNM|Cap Kaki Tiga|Reguler|KLG|5600|7000|24||
Yakult 5 x 65 ml|MNM|Yakult|Reguler|PAK|9700|11000|0||
# Susu
Susu Kental Manis Frisian Flag 370 g|SUS|Frisian Flag|Reguler|KLG|11900|13500|48|DUS=48|besar
Susu Kental Manis Indomilk 370 g|SUS|Indomilk|Reguler|KLG|11100|12500|24|DUS=48|
Susu Kental Manis Frisian Flag Sachet 37 g|SUS|Frisian Flag|Reguler|SCH|1320|1500|72|RTG=6|besar
Ultra Milk Full Cream 250 ml|SUS|Ultra Milk|Reguler|KTK|5650|6500|72|DUS=24|besar
Ultra Milk Cokelat 200 ml|SUS|Ultra Milk|Reguler|KTK|4450|5000|72|DUS=24|besar
Indomilk Kids Cokelat 115 ml|SUS|Indomilk|Reguler|KTK|2650|3000|48|DUS=40|
Bear Brand 189 ml|SUS|Bear Brand|Premium|KLG|9700|11000|30|DUS=30|besar
Dancow Fortigro Full Cream 400 g|SUS|Dancow|Premium|BOX|48500|53500|12||
Frisian Flag Bubuk Cokelat 400 g|SUS|Frisian Flag|Reguler|BOX|41000|45500|10||
Keju Kraft Cheddar 165 g|SUS|Kraft|Premium|BOX|19200|22000|12||
# Makanan ringan
Chitato Sapi Panggang 68 g|SNK|Chitato|Reguler|BKS|9700|11000|30||
Chitato Sapi Panggang 15 g|SNK|Chitato|Reguler|BKS|1750|2000|50|PAK=10|besar
Qtela Singkong Balado 60 g|SNK|Qtela|Reguler|BKS|7400|8500|24||
Taro Net Seaweed 65 g|SNK|Taro|Reguler|BKS|7800|9000|24||
Chiki Balls Keju 16 g|SNK|Chiki|Reguler|BKS|1700|2000|60|PAK=10|besar
Pilus Garuda Rumput Laut 20 g|SNK|Garuda|Reguler|BKS|850|1000|80|RTG=10|besar
Kacang Kulit Garuda 100 g|SNK|Garuda|Reguler|BKS|7600|9000|24||
Kacang Atom Dua Kelinci 100 g|SNK|Dua Kelinci|Reguler|BKS|6100|7000|24||
Tango Wafer Cokelat 130 g|SNK|Tango|Reguler|BKS|7900|9000|24||
Beng-Beng 20 g|SNK|Beng-Beng|Reguler|PCS|2050|2500|60|BOX=20|besar
SilverQueen Chunky Bar 30 g|SNK|SilverQueen|Premium|PCS|8700|10000|20||
Permen Kopiko 150 g|SNK|Kopiko|Reguler|BKS|8900|10500|12||
Permen Relaxa Barley Mint 125 g|SNK|Relaxa|Reguler|BKS|7300|8500|12||
Momogi Jagung Bakar 10 g|SNK|Momogi|Ekonomis|BKS|420|500|100|PAK=10|besar
Keripik Kusuka Singkong 180 g|SNK|Kusuka|Reguler|BKS|10900|12500|12||
# Roti dan biskuit
Roma Kelapa 300 g|RTI|Roma|Reguler|BKS|9700|11000|24||
Roma Malkist Crackers 135 g|RTI|Roma|Reguler|BKS|6900|8000|24||
Khong Guan Assorted 1600 g|RTI|Khong Guan|Premium|KLG|103000|115000|0||
Oreo Vanilla 133 g|RTI|Oreo|Reguler|BKS|8400|9500|24||
Good Time Chocochips 72 g|RTI|Good Time|Reguler|BKS|7500|8500|24||
Biskuat Cokelat 134 g|RTI|Biskuat|Reguler|BKS|6000|7000|24||
Nextar Brownies Cokelat 42 g|RTI|Nextar|Reguler|PCS|2050|2500|48|PAK=8|
Sari Roti Tawar Spesial 370 g|RTI|Sari Roti|Reguler|PCS|15600|17500|10||konsinyasi
Sari Roti Sobek Cokelat 220 g|RTI|Sari Roti|Reguler|PCS|13100|15000|8||konsinyasi
# Perawatan tubuh
Lifebuoy Sabun Batang Merah 110 g|MDI|Lifebuoy|Reguler|PCS|4250|5000|72|LSN=12|besar
Lux Sabun Batang Soft Rose 110 g|MDI|Lux|Reguler|PCS|4250|5000|48|LSN=12|besar
Nuvo Sabun Batang 72 g|MDI|Nuvo|Ekonomis|PCS|2900|3500|48|LSN=12|besar
Giv Sabun Batang Bengkuang 72 g|MDI|Giv|Ekonomis|PCS|2850|3500|36|LSN=12|besar
Lifebuoy Body Wash Refill 400 ml|MDI|Lifebuoy|Isi Ulang|PCH|21800|25000|12||
Pantene Sampo Sachet 10 ml|MDI|Pantene|Reguler|SCH|850|1000|120|RTG=12|besar
Clear Sampo Sachet 10 ml|MDI|Clear|Reguler|SCH|850|1000|120|RTG=12|besar
Sunsilk Sampo Sachet 10 ml|MDI|Sunsilk|Reguler|SCH|800|1000|120|RTG=12|besar
Sunsilk Sampo Black Shine 170 ml|MDI|Sunsilk|Reguler|BTL|20200|23500|12||
Clear Sampo Menthol 160 ml|MDI|Clear|Reguler|BTL|24300|28000|12||
Pepsodent Pasta Gigi 190 g|MDI|Pepsodent|Kemasan Hemat|TUBE|12100|14000|24||
Pepsodent Pasta Gigi 75 g|MDI|Pepsodent|Reguler|TUBE|5600|6500|36||
Ciptadent Pasta Gigi 190 g|MDI|Ciptadent|Ekonomis|TUBE|8600|10000|24||
Close Up Red Hot 160 g|MDI|Close Up|Reguler|TUBE|15200|17500|12||
Sikat Gigi Formula Soft|MDI|Formula|Reguler|PCS|4100|5000|36|LSN=12|
Rexona Roll On Men 45 ml|MDI|Rexona|Reguler|BTL|14700|17000|12||
Citra Hand Body Lotion 120 ml|MDI|Citra|Reguler|BTL|11600|13500|12||
Softex Comfort Slim Wing 8 pcs|MDI|Softex|Reguler|PAK|6600|8000|24||
# Rumah tangga
Rinso Anti Noda Bubuk 770 g|RTG|Rinso|Reguler|PCS|20300|23500|24||
So Klin Softergent 770 g|RTG|So Klin|Reguler|PCS|19700|22500|24||
Daia Deterjen Bubuk 850 g|RTG|Daia|Ekonomis|PCS|17200|20000|24||
Rinso Anti Noda Bubuk 44 g|RTG|Rinso|Reguler|SCH|900|1000|120|RTG=6|besar
Molto Pewangi Sachet 10 ml|RTG|Molto|Reguler|SCH|420|500|120|RTG=10|besar
Molto Ultra Pewangi Refill 800 ml|RTG|Molto|Isi Ulang|PCH|13200|15500|12||
Sunlight Jeruk Nipis 755 ml|RTG|Sunlight|Isi Ulang|PCH|14700|17000|24||
Sunlight Jeruk Nipis 210 ml|RTG|Sunlight|Reguler|PCH|4350|5000|48||
Mama Lemon 780 ml|RTG|Mama Lemon|Isi Ulang|PCH|13600|16000|12||
Wipol Karbol Wangi 780 ml|RTG|Wipol|Isi Ulang|PCH|13100|15000|12||
So Klin Pembersih Lantai 780 ml|RTG|So Klin|Isi Ulang|PCH|11100|13000|12||
Baygon Aerosol 600 ml|RTG|Baygon|Reguler|KLG|36500|42000|6||
Baygon Obat Nyamuk Bakar 10 lingkar|RTG|Baygon|Reguler|BOX|4900|6000|24||
Tisu Paseo 250 lembar|RTG|Paseo|Reguler|PAK|13600|16000|12||
Tisu Nice 180 lembar|RTG|Nice|Ekonomis|PAK|6600|8000|24||
Kantong Plastik Hitam 24|RTG|Lokal|Reguler|PAK|9100|11000|20||
Baterai ABC Alkaline AA isi 2|RTG|ABC|Reguler|PAK|10600|12500|20||
Korek Api Gas Tokai|RTG|Tokai|Reguler|PCS|1700|2500|50|PAK=50|
Lampu LED Philips 10 W|RTG|Philips|Premium|PCS|27500|33000|12||
# Rokok
Gudang Garam Surya 12|RKK|Gudang Garam|Reguler|BKS|30600|33000|50|SLOP=10|besar
Gudang Garam Filter International 12|RKK|Gudang Garam|Reguler|BKS|23800|26000|30|SLOP=10|besar
Sampoerna A Mild 16|RKK|Sampoerna|Premium|BKS|33700|36000|50|SLOP=10|besar
Sampoerna U Mild 16|RKK|Sampoerna|Reguler|BKS|28100|30500|30|SLOP=10|besar
Dji Sam Soe Kretek 12|RKK|Dji Sam Soe|Reguler|BKS|22100|24000|20|SLOP=10|besar
Djarum Super 12|RKK|Djarum|Reguler|BKS|26200|28500|30|SLOP=10|besar
Djarum 76 Kretek 12|RKK|Djarum|Ekonomis|BKS|17600|19500|20|SLOP=10|besar
Marlboro Merah 20|RKK|Marlboro|Premium|BKS|44600|47500|10|SLOP=10|besar
# Bayi
Zwitsal Baby Shampoo 100 ml|BYI|Zwitsal|Reguler|BTL|12600|15000|12||
Zwitsal Baby Powder 100 g|BYI|Zwitsal|Reguler|BTL|8600|10000|12||
Cussons Baby Oil 50 ml|BYI|Cussons|Reguler|BTL|8600|10500|12||
Minyak Telon Lang 60 ml|BYI|Cap Lang|Reguler|BTL|17600|21000|12||
MamyPoko Pants Standar M 8|BYI|MamyPoko|Reguler|PAK|17100|19500|12||
Sweety Silver Pants L 8|BYI|Sweety|Reguler|PAK|16100|18500|12||
SGM Eksplor 1 Plus Madu 400 g|BYI|SGM|Reguler|BOX|42200|47000|8||
# Obat bebas
Tolak Angin Cair 15 ml|OBT|Tolak Angin|Reguler|SCH|3650|4500|48|BOX=12|besar
Antangin JRG 15 ml|OBT|Antangin|Reguler|SCH|3300|4000|36|BOX=12|besar
Bodrex Tablet 4 s|OBT|Bodrex|Reguler|STR|1450|2000|50|BOX=20|
Promag Tablet 12 s|OBT|Promag|Reguler|STR|8600|10000|10||
Minyak Kayu Putih Cap Lang 60 ml|OBT|Cap Lang|Reguler|BTL|19200|22000|12||
Hansaplast Kain 10 lembar|OBT|Hansaplast|Reguler|PAK|4600|6000|12||
"""

SERVICES = [  # name, unit, cost, price, memo
    ("Jasa Antar Dalam Kecamatan", "KALI", 0, 10000, "Belanja minimal Rp 100.000 gratis antar"),
    ("Isi Ulang Galon 19 L", "GLN", 3000, 6000, None),
    ("Fotokopi A4 Hitam Putih", "LBR", 150, 300, None),
    ("Jasa Bungkus Kado", "KALI", 2000, 5000, None),
]

# Damaged goods given back by customers, kept apart until the supplier exchanges them.
BS_STOCK = {
    "Indomie Goreng 85 g": 5,
    "Susu Kental Manis Frisian Flag 370 g": 3,
    "Minyak Goreng Sania 1 L": 2,
    "Aqua Air Mineral 600 ml": 4,
}

MEMOS = {
    "Sari Roti Tawar Spesial 370 g": "Titipan Sari Roti, sisa ditarik tiap Senin",
    "Sari Roti Sobek Cokelat 220 g": "Titipan Sari Roti, sisa ditarik tiap Senin",
    "Telur Ayam Negeri": "Dijual per kg, timbang di kasir",
    "Aqua Galon 19 L (isi)": "Harga isi saja, galon kosong tukar",
}

WAREHOUSES = ["Gudang Utama", "Gudang BS"]

POSITIONS = ["Pemilik", "Kepala Toko", "Kasir", "Pramuniaga", "Staf Gudang", "Kurir"]

EMPLOYEES = [  # nik, NIK KTP, name, sex, address, phone, position, birthplace, birthday, blood
    ("K0001", "3404071203850002", "Budi Santoso", "Laki-laki", "Jl. Kaliurang Km 7 No. 12, Sleman",
     "081227345610", 2, "Sleman", "1985-03-12", "O"),
    ("K0002", "3404075508970004", "Siti Aminah", "Perempuan", "Perum Griya Asri Blok C-4, Ngaglik",
     "085729114502", 3, "Klaten", "1997-08-15", "A"),
    ("K0003", "3404076101990001", "Dewi Lestari", "Perempuan", "Jl. Palagan Tentara Pelajar 33, Sleman",
     "087838291774", 3, "Yogyakarta", "1999-01-21", "B"),
    ("K0004", "3404070907920003", "Agus Prasetyo", "Laki-laki", "Dusun Sardonoharjo RT 04/RW 12, Ngaglik",
     "081392004418", 5, "Magelang", "1992-07-09", "AB"),
    ("K0005", "3404074410010002", "Rina Wulandari", "Perempuan", "Jl. Besi Jangkang Km 2, Ngaglik",
     "089630557812", 4, "Sleman", "2001-10-04", "O"),
    ("K0006", "3404072302950005", "Joko Susilo", "Laki-laki", "Jl. Gito Gati 8, Sleman",
     "082138870036", 6, "Bantul", "1995-02-23", "A"),
    ("K0007", "3404075706680001", "Hj. Sri Wahyuni", "Perempuan", "Jl. Kaliurang Km 7 No. 14, Sleman",
     "0811259933", 1, "Yogyakarta", "1968-06-17", "B"),
]
# Base users and the employees behind them: the cashier screen needs one to open.
USER_EMPLOYEE = {1: 1, 2: 2}
MENU_COUNT = 30  # menu ids 1..30, as the program's menu table
STOCK_COUNT_EMPLOYEE = 4  # Agus, the storeman, counted the opening stock

CUSTOMERS = [  # code (NIK), name, sex, address, phone, occupation, tier, credit limit
    ("3404076804750003", "Warung Bu Tini", "Perempuan", "Jl. Damai 21, Ngaglik", "081804223571",
     "Pedagang", 2, 2000000),
    ("3404071511700001", "Toko Berkah Jaya", "Laki-laki", "Pasar Rejodani Kios 14, Sleman",
     "0274868112", "Pedagang Grosir", 3, 10000000),
    ("3404074902800002", "Kantin SD Negeri Sardonoharjo", "Perempuan", "Jl. Sardonoharjo 5, Ngaglik",
     "085643118809", "Pengelola Kantin", 2, 1500000),
    ("3404076309830004", "Catering Dapur Ibu Ratna", "Perempuan", "Jl. Kapten Haryadi 45, Sleman",
     "081578802214", "Wiraswasta", 3, 5000000),
    ("3404070506780006", "Bambang Hermawan", "Laki-laki", "Perum Candi Gebang Permai D-9, Sleman",
     "081328776012", "Pegawai Negeri", 1, 500000),
    ("3404075212860003", "Endang Purwanti", "Perempuan", "Dusun Jetis RT 02/RW 05, Ngaglik",
     "087739005126", "Ibu Rumah Tangga", 1, 300000),
    ("3404071008900002", "Koperasi Karyawan Sinar Abadi", "Laki-laki", "Jl. Magelang Km 9, Sleman",
     "0274865530", "Koperasi", 3, 7500000),
    ("3404072704020001", "Rudi Kurniawan", "Laki-laki", "Asrama Mahasiswa Jl. Kaliurang Km 5", "082242318855",
     "Mahasiswa", 1, 0),
]

SUPPLIERS = [  # name, address, contact, contact's mobile, phone, fax, payable limit
    ("PT Sumber Niaga Distribusi", "Jl. Ring Road Utara 88, Depok, Sleman", "Hartono", "081225567390",
     "0274884120", "0274884121", 50000000),
    ("CV Tirta Jaya Abadi", "Jl. Magelang Km 6 No. 20, Sleman", "Yusuf Maulana", "085292231807",
     "0274563870", None, 15000000),
    ("UD Makmur Sentosa", "Pasar Beringharjo Lt. 2 Blok B, Yogyakarta", "Haji Mahmud", "081328554120",
     "0274512336", None, 25000000),
    ("PT Cahaya Kopi Nusantara", "Jl. Solo Km 10, Kalasan, Sleman", "Lina Marlina", "081904557723",
     "0274496218", "0274496219", 10000000),
    ("CV Sinar Tembakau", "Jl. Parangtritis Km 4, Bantul", "Slamet Riyadi", "081227990412",
     "0274367781", None, 30000000),
    ("PT Bersih Sejahtera Distribusi", "Jl. Wonosari Km 7, Banguntapan, Bantul", "Wahyu Nugroho",
     "082137745021", "0274452290", "0274452291", 20000000),
    ("CV Mitra Snack Indonesia", "Jl. Godean Km 5, Sleman", "Fitri Handayani", "085741180963",
     "0274798834", None, 8000000),
    ("PT Prima Susu Distribusi", "Jl. Adisucipto Km 8, Maguwoharjo, Sleman", "Andreas Setiawan",
     "081392217765", "0274489901", "0274489902", 15000000),
]

BANKS = [  # name, address, phone, remarks
    ("BCA", "KCP Kaliurang, Jl. Kaliurang Km 6,5, Sleman", "0274882211", "Rekening giro toko"),
    ("BRI", "Unit Ngaglik, Jl. Kaliurang Km 10, Sleman", "0274895102", "Rekening setoran harian"),
    ("Bank Mandiri", "KCP Jakal, Jl. Kaliurang Km 5, Sleman", "0274551760", None),
    ("BNI", "KCP UGM, Jl. Prof. Dr. Sardjito, Yogyakarta", "0274554312", None),
    ("Bank Syariah Indonesia", "KCP Jakal, Jl. Kaliurang Km 8, Sleman", "0274880455", None),
    ("Bank BPD DIY", "Cabang Sleman, Jl. Magelang Km 11, Sleman", "0274868340", None),
]


def ean13(first12):
    """first12 followed by its check digit: weights 1 and 3 from the left, sum to a multiple of 10."""
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(first12))
    return first12 + str((10 - total % 10) % 10)


def price_step(price):
    return 50 if price < 5000 else 100 if price < 50000 else 500


def round_down(value, step):
    return int(value // step) * step


def q(text):
    if text is None:
        return "NULL"
    return "'" + str(text).replace("'", "''") + "'"


def num(value):
    return str(value) if not isinstance(value, Decimal) else format(value.normalize(), "f")


class Item:
    pass


def parse_goods():
    items = []
    for line in GOODS.strip().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, cat, brand, typ, unit, cost, retail, stock, further, options = line.split("|")
        it = Item()
        it.name, it.cat, it.brand, it.type, it.unit = name, cat, brand, typ, unit
        it.cost, it.retail, it.stock = int(cost), int(retail), Decimal(stock)
        it.further = [(u, int(f)) for u, f in (p.split("=") for p in further.split(",") if p)]
        opts = options.split(",") if options else []
        it.count_in_bulk = "besar" in opts
        it.consignment = "konsinyasi" in opts
        it.service = False
        it.memo = MEMOS.get(name)
        it.bs = BS_STOCK.get(name, 0)
        items.append(it)
    return items


def main():
    unit_id = {kode: i + 1 for i, (kode, _) in enumerate(UNITS)}
    cat_id = {kode: i + 1 for i, (kode, _, _) in enumerate(CATEGORIES)}
    type_id = {name: i + 1 for i, name in enumerate(TYPES)}
    goods = parse_goods()
    brands = []
    for it in goods:
        if it.brand not in brands:
            brands.append(it.brand)
    brand_id = {name: i + 1 for i, name in enumerate(brands)}
    assert len(goods) >= 150, len(goods)
    assert len({it.name for it in goods}) == len(goods), "goods names repeat"

    services = []
    for name, unit, cost, price, memo in SERVICES:
        it = Item()
        it.name, it.cat, it.brand, it.type, it.unit = name, "JSA", None, None, unit
        it.cost, it.retail, it.stock, it.further = cost, price, Decimal(0), []
        it.memo = memo
        it.count_in_bulk = it.consignment = False
        it.service = True
        services.append(it)

    # Keys, codes and prices.
    serial_in_brand = {}
    for n, it in enumerate(goods + services, start=1):
        it.key = "B%07d" % n
        if it.service:
            company = 0
            serial = n
        else:
            company = 1000 + brand_id[it.brand] * 7
            serial_in_brand[it.brand] = serial_in_brand.get(it.brand, 0) + 1
            serial = 10000 + serial_in_brand[it.brand] * 37
        it.code = ean13("899%04d%05d" % (company, serial))
        for unit, _ in it.further:
            assert unit in unit_id and unit != it.unit, it.name
        assert it.unit in unit_id and it.cat in cat_id, it.name
        if it.service:
            it.tiers = [(it.retail, it.unit)] * 3
            continue
        assert it.type in type_id, it.name
        tier2 = round_down(it.retail * Decimal("0.96"), price_step(it.retail))
        # Wholesale sits halfway between cost and the reseller price, per the wholesale unit.
        tier3_unit, factor = it.further[0] if it.further else (it.unit, 1)
        bulk = factor * Decimal(it.cost + tier2) / 2
        tier3 = round_down(bulk, price_step(bulk))
        assert it.cost < Decimal(tier3) / factor < tier2 < it.retail, (it.name, it.cost, tier3, tier2, it.retail)
        it.tiers = [(it.retail, it.unit), (tier2, it.unit), (tier3, tier3_unit)]
    assert set(BS_STOCK) <= {it.name for it in goods}
    for it in goods:
        assert len(it.name) <= 50 and (it.memo is None or len(it.memo) <= 50)
    codes = [it.code for it in goods + services]
    assert len(set(codes)) == len(codes)

    out = []
    w = out.append
    w("SET FOREIGN_KEY_CHECKS=0;")
    w("/* master */")
    w("")
    w("-- Generated by scripts/sample_data.py; change the goods there and generate again.")
    w("-- Runs right after the emptying script. Brands and types survive emptying, so they are")
    w("-- written with fixed ids over whatever rows carry those ids.")
    w("")
    w("INSERT INTO `merk` (`idmerk`, `merk`) VALUES")
    w(",\n".join("  (%d, %s)" % (brand_id[b], q(b)) for b in brands))
    w("ON DUPLICATE KEY UPDATE `merk` = VALUES(`merk`);")
    w("COMMIT;")
    w("")
    w("INSERT INTO `tipe` (`idtipe`, `tipe`) VALUES")
    w(",\n".join("  (%d, %s)" % (type_id[t], q(t)) for t in TYPES))
    w("ON DUPLICATE KEY UPDATE `tipe` = VALUES(`tipe`);")
    w("COMMIT;")
    w("")
    w("INSERT INTO `satuan` (`idsatuan`, `kode`, `satuan`) VALUES")
    w(",\n".join("  (%d, %s, %s)" % (unit_id[k], q(k), q(s)) for k, s in UNITS) + ";")
    w("COMMIT;")
    w("")
    w("INSERT INTO `kategori` (`idkategori`, `tipe`, `KodeKategori`, `kategori`) VALUES")
    w(",\n".join("  (%d, %s, %s, %s)" % (cat_id[k], q(g), q(k), q(n)) for k, n, g in CATEGORIES) + ";")
    w("COMMIT;")
    w("")
    w("INSERT INTO `gudang` (`idgudang`, `asalgudang`) VALUES")
    w(",\n".join("  (%d, %s)" % (i + 1, q(n)) for i, n in enumerate(WAREHOUSES)) + ";")
    w("COMMIT;")
    w("")
    w("INSERT INTO `jabatan` (`id`, `nama`) VALUES")
    w(",\n".join("  (%d, %s)" % (i + 1, q(n)) for i, n in enumerate(POSITIONS)) + ";")
    w("COMMIT;")
    w("")
    w("INSERT INTO `karyawan` (`idkaryawan`, `nik`, `noktp`, `nama`, `jnskelamin`, `alamat`, `notelp`,")
    w("  `idjabatan`, `tptlahir`, `tgllahir`, `goldarah`) VALUES")
    w(",\n".join("  (%d, %s, %s, %s, %s, %s, %s, %d, %s, %s, %s)"
                 % (i + 1, q(e[0]), q(e[1]), q(e[2]), q(e[3]), q(e[4]), q(e[5]), e[6], q(e[7]), q(e[8]), q(e[9]))
                 for i, e in enumerate(EMPLOYEES)) + ";")
    w("COMMIT;")
    w("")
    for user, employee in sorted(USER_EMPLOYEE.items()):
        w("UPDATE `user` SET `idkaryawan` = %d WHERE `iduser` = %d;" % (employee, user))
    w("COMMIT;")
    w("")
    # Emptying removed every right: the administrator gets all menus back and the cashier level
    # the till (menu 20), so that both base users can ring up a sale in the demo shop at once.
    rights = ["(1, %d, 1, 1, 1, 1, 1)" % m for m in range(1, MENU_COUNT + 1)] + ["(2, 20, 1, 1, 1, 1, 1)"]
    w("INSERT INTO `user_hakakses` (`idlevel`, `idmenu`, `status`, `tambah`, `ubah`, `hapus`, `cetak`) VALUES")
    w(",\n".join("  " + r for r in rights))
    w("  ON DUPLICATE KEY UPDATE `status` = 1, `tambah` = 1, `ubah` = 1, `hapus` = 1, `cetak` = 1;")
    w("COMMIT;")
    w("")
    w("INSERT INTO `pelanggan` (`idpelanggan`, `noktp`, `nama`, `jeniskelamin`, `alamat`, `telp`, `pekerjaan`,")
    w("  `idharga`, `maxpiutang`) VALUES")
    w(",\n".join("  (%d, %s, %s, %s, %s, %s, %s, %d, %d)"
                 % (i + 2, q(c[0]), q(c[1]), q(c[2]), q(c[3]), q(c[4]), q(c[5]), c[6], c[7])
                 for i, c in enumerate(CUSTOMERS)) + ";")
    w("COMMIT;")
    w("")
    w("INSERT INTO `supplier` (`idsupplier`, `nama`, `alamat`, `penanggungjawab`, `hppenanggungjawab`, `telp`,")
    w("  `fax`, `maxhutang`) VALUES")
    w(",\n".join("  (%d, %s, %s, %s, %s, %s, %s, %d)"
                 % (i + 1, q(s[0]), q(s[1]), q(s[2]), q(s[3]), q(s[4]), q(s[5]), s[6])
                 for i, s in enumerate(SUPPLIERS)) + ";")
    w("COMMIT;")
    w("")
    w("INSERT INTO `bank` (`idbank`, `namabank`, `alamat`, `telp`, `keterangan`) VALUES")
    w(",\n".join("  (%d, %s, %s, %s, %s)" % (i + 1, q(b[0]), q(b[1]), q(b[2]), q(b[3]))
                 for i, b in enumerate(BANKS)) + ";")
    w("COMMIT;")
    w("")
    w("-- The code is an EAN-13 bar code and also fills Barcode, which the cashier's scanner looks up.")
    w("INSERT INTO `barang` (`kodebarang`, `kode`, `Barcode`, `nama`, `memo`, `grup`, `idkategori`, `idtipe`,")
    w("  `idmerk`, `idsatuan`, `hargapokok`, `berpajak`, `multisatuan`, `konsinyasi`, `tutup`, `iduser`) VALUES")
    rows = []
    for it in goods + services:
        rows.append("  (%s, %s, %s, %s, %s, %s, %d, %s, %s, %d, %d, 0, %d, %d, 0, 1)" % (
            q(it.key), q(it.code), q(it.code), q(it.name), q(it.memo), q("Jasa" if it.service else "Barang"),
            cat_id[it.cat], "NULL" if it.service else type_id[it.type],
            "NULL" if it.service else brand_id[it.brand], unit_id[it.unit], it.cost,
            1 if it.further else 0, 1 if it.consignment else 0))
    w(",\n".join(rows) + ";")
    w("COMMIT;")
    w("")
    w("-- Further units: one of idsatuan_konv equals jumlahasli base units.")
    w("INSERT INTO `barang_satuan` (`kodebarang`, `jumlahkonv`, `idsatuan_konv`, `jumlahasli`, `idsatuan_asli`) VALUES")
    w(",\n".join("  (%s, 1, %d, %d, %d)" % (q(it.key), unit_id[u], f, unit_id[it.unit])
                 for it in goods for u, f in it.further) + ";")
    w("COMMIT;")
    w("")
    w("-- Tier 1 retail and tier 2 for resellers per base unit; tier 3 (wholesale) per the goods'")
    w("-- wholesale unit where it has one.")
    w("INSERT INTO `barang_harga` (`kodebarang`, `idharga`, `hargajual`, `idsatuan`) VALUES")
    w(",\n".join("  (%s, %d, %d, %d)" % (q(it.key), tier, price, unit_id[unit])
                 for it in goods + services for tier, (price, unit) in enumerate(it.tiers, start=1)) + ";")
    w("COMMIT;")
    w("")
    w("-- Goods are kept in Gudang Utama; damaged ones also in Gudang BS.")
    pairs = [(q(it.key), 1) for it in goods + services] + [(q(it.key), 2) for it in goods if it.bs]
    w("INSERT INTO `barang_stok` (`kodebarang`, `idgudang`) VALUES")
    w(",\n".join("  (%s, %d)" % p for p in pairs) + ";")
    w("COMMIT;")
    w("")
    w("-- Goods keys were given above; the next goods saved continues after them.")
    w("UPDATE `tempnomor` SET `noakhir` = (SELECT MAX(CAST(SUBSTRING(`kodebarang`, 2) AS UNSIGNED)) FROM `barang`)")
    w("  WHERE `tabel` = 'Barang';")
    w("COMMIT;")
    w("")
    w("-- Opening stock: one posted adjustment of kind 1 \"Stok Awal\", numbered like any other and")
    w("-- posted to the stock card by its procedure. Each line is priced at the goods' retail price")
    w("-- per the line's unit, since posting makes that the tier-1 price per base unit.")
    w("CALL sp_kode('Penyesuaian', @nostokawal);")
    lines = []
    for it in goods:
        if it.stock:
            if it.count_in_bulk:
                unit, factor = it.further[0]
                assert it.stock % factor == 0, it.name
                lines.append((it, 1, it.stock / factor, unit, it.retail * factor))
            else:
                lines.append((it, 1, it.stock, it.unit, it.retail))
    for it in goods:
        if it.bs:
            lines.append((it, 2, Decimal(it.bs), it.unit, it.retail))
    total = sum(qty * price for _, _, qty, _, price in lines)
    w("INSERT INTO `stoktaking` (`nostoktaking`, `tanggal`, `idtipe`, `memo`, `total`, `idkaryawan`, `iduser`,")
    w("  `posting`) VALUES")
    w("  (@nostokawal, CURDATE(), 1, 'Stok awal toko', %s, %d, 1, 1);" % (num(total), STOCK_COUNT_EMPLOYEE))
    w("INSERT INTO `stoktaking_detail` (`nostoktaking`, `nourut`, `kodebarang`, `idgudang`, `namabarang`, `qty`,")
    w("  `idsatuan`, `harga`, `memo`) VALUES")
    w(",\n".join("  (@nostokawal, %d, %s, %d, %s, %s, %d, %d, %s)" % (
        n, q(it.key), wh, q(it.name), num(qty), unit_id[unit], price,
        q("Rusak, menunggu tukar supplier") if wh == 2 else "NULL")
        for n, (it, wh, qty, unit, price) in enumerate(lines, start=1)) + ";")
    w("CALL sp_kartu_stok_taking(@nostokawal);")
    w("COMMIT;")
    w("")
    w("-- The shop's profile as the settings dialog stores it: one line per item, its name, the")
    w("-- character 127 and its value.")
    profile = [("Nama", "Toko Lumbara Jaya"), ("Alamat", "Jl. Kaliurang Km 9 No. 21, Ngaglik, Sleman"),
               ("Telp", "0274-889120"), ("Fax", ""), ("Pimpinan", "Hj. Sri Wahyuni")]
    w("INSERT INTO `setting` (`nama`, `nilai`) VALUES")
    w("  ('company', CONCAT(%s))," % ", ".join(
        "%s, CHAR(127), %s, CHAR(13, 10)" % (q(item), q(value)) for item, value in profile))
    w("  ('numeric', CONCAT('NoNota', CHAR(127), '0', CHAR(13, 10)))")
    w("  ON DUPLICATE KEY UPDATE `nilai` = VALUES(`nilai`);")
    w("")
    w("SET FOREIGN_KEY_CHECKS=1;")
    sys.stdout.write("\n".join(out) + "\n")

    print("goods %d, services %d, brands %d, lines %d, further units %d" % (
        len(goods), len(services), len(brands), len(lines), sum(len(it.further) for it in goods)), file=sys.stderr)


if __name__ == "__main__":
    main()
